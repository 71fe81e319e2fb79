// A gate a worker thread waits at until the test opens it. The wait is bounded, so that a fault
// fails the test instead of hanging it.
#pragma once

#include <condition_variable>
#include <mutex>

class Gate {
 public:
  void Open();
  // Waits until the gate is open; false when it stayed shut for 10 seconds.
  bool Wait();

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};
