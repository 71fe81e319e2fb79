// Runs the orvik program as a separate process in headless mode with a script on its standard
// input, HOME pointing at `home`, and a time limit; collects what it printed.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct OrvikRun {
  int exitStatus = -1;    // the process's exit status; -1 when it was killed or did not start
  bool timedOut = false;  // it was killed at the time limit
  std::string output;     // standard output
  std::string errors;     // standard error
};

OrvikRun RunOrvikScript(const std::string& script, const std::string& home, int timeLimitSeconds,
                        const std::vector<std::string>& extraArgs = {});

// One orvik --headless process, started at construction with the whole script written to its
// standard input (which is then closed, unless `input` holds it open for Send). Tests that must
// stop it at a moment of their choosing (SIGKILL in the middle of a job) hold it; the destructor
// kills and reaps a process still running, so none outlives its test.
class OrvikChild {
 public:
  enum class Input { kClosed, kHeldOpen };
  OrvikChild(const std::string& script, const std::string& home,
             const std::vector<std::string>& extraArgs = {}, Input input = Input::kClosed);
  ~OrvikChild();
  OrvikChild(const OrvikChild&) = delete;
  OrvikChild& operator=(const OrvikChild&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // Whether the process has ended (reaping it when it has); never waits.
  bool Ended();
  // Sends SIGKILL (when it still runs) and reaps the process.
  void Kill();
  // Sends `signal` to the process while it runs; false when it has ended.
  bool Signal(int signal);
  // Writes `text` to the input held open; false when it could not be written whole.
  bool Send(const std::string& text);
  void CloseInput();
  // Reads the standard output until it holds `text` (true) or `timeLimitSeconds` have passed or
  // the output has ended (false). What is read stays for Finish.
  bool WaitForOutput(const std::string& text, int timeLimitSeconds);
  // Collects the output until the process ends, killing it after `timeLimitSeconds`.
  OrvikRun Finish(int timeLimitSeconds);

 private:
  void Reap(int options);

  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string outputSoFar_;
};
