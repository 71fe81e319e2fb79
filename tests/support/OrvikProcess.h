// Runs the orvik program as a separate process in headless mode with a script on its standard
// input, HOME pointing at `home`, and a time limit; collects what it printed.
#pragma once

#include <string>
#include <vector>

struct OrvikRun {
  int exitStatus = -1;     // the process's exit status; -1 when it was killed or did not start
  bool timedOut = false;   // it was killed at the time limit
  std::string output;      // standard output
  std::string errors;      // standard error
};

OrvikRun RunOrvikScript(const std::string& script, const std::string& home, int timeLimitSeconds,
                        const std::vector<std::string>& extraArgs = {});
