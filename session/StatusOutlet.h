// The session's way to the status panel: every window and job says what it has to say here. The
// panel is made after the settings are read; what is said before it is there is kept and shown
// when it comes. Safe from any thread.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "nntp/SessionEcho.h"

class StatusOutlet : public SessionEcho {
 public:
  // Shows `text` as a status line of `kind` on the panel, or keeps it until there is one.
  void Echo(int kind, const std::string& text) override;
  // Shown only when the panel is there: an old step is of no use later.
  void Progress(int step) override;
  // Lines go to `panel` from now on, beginning with those kept; null keeps them again.
  void Attach(SessionEcho* panel);

 private:
  std::mutex mutex_;
  SessionEcho* panel_ = nullptr;
  std::vector<std::pair<int, std::string>> kept_;
};
