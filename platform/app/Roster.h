// Opening an address or a file with the user's preferred application.
#pragma once

#include <string>

#include "platform/kernel/OS.h"
#include "platform/storage/EntryRef.h"

// What opens things. The real one runs xdg-open; tests put in one that records.
class Launcher {
 public:
  virtual ~Launcher() = default;
  // Opens an address ("https://...") or an absolute file path; false when it could not start.
  virtual bool Open(const std::string& target) = 0;
};

// Starts `xdg-open TARGET` directly, without a shell, and does not wait for it.
class XdgOpenLauncher : public Launcher {
 public:
  bool Open(const std::string& target) override;
};

Launcher* CurrentLauncher();
void SetLauncher(Launcher* launcher);

class BRoster {
 public:
  // Opens args[0] with the preferred application for the type (an address for "text/html").
  status_t Launch(const char* mimeType, int argc, const char* const* args) const;
  // Opens the file with its preferred application.
  status_t Launch(const entry_ref* ref) const;
};

extern const BRoster* be_roster;
