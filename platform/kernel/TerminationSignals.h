// The system asking the program to end (SIGTERM from a session manager or `kill`, SIGINT from
// Ctrl-C): the signal handler only writes the signal's number into a pipe, and a thread of the
// watcher's own reads it and calls the program back there, where anything may be done.
#pragma once

#include <functional>
#include <thread>

namespace platform {

class TerminationSignals {
 public:
  // From now on SIGTERM and SIGINT call `onSignal` (with the signal's number) on the watcher's
  // thread, one call after another, instead of ending the process. Make one, in main.
  explicit TerminationSignals(std::function<void(int)> onSignal);
  // Puts the signals' former actions back and waits for a call in progress to return.
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // Whether the signals are watched (the pipe and the thread could be made).
  bool Watching() const { return watcher_.joinable(); }

 private:
  std::function<void(int)> onSignal_;
  std::thread watcher_;
};

}  // namespace platform
