/*
 * Passes files and addresses to a replaceable launcher, by default one that spawns xdg-open.
 * BRoster checks its arguments and turns the launcher's bool into a status.
 */
#include "platform/app/Roster.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <thread>

extern char** environ;

namespace {

XdgOpenLauncher gXdgOpen;
std::atomic<Launcher*> gLauncher{&gXdgOpen};
const BRoster gRoster;

}  // namespace

const BRoster* be_roster = &gRoster;

Launcher* CurrentLauncher() { return gLauncher.load(); }
// Null brings back the xdg-open launcher, so CurrentLauncher never returns null. The pointer is
// not owned: the caller keeps its launcher alive while it is set.
void SetLauncher(Launcher* launcher) { gLauncher.store(launcher ? launcher : &gXdgOpen); }

bool XdgOpenLauncher::Open(const std::string& target) {
  // Something that looks like an option would be taken as one by xdg-open.
  if (target.empty() || target[0] == '-') return false;
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(target.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  // An ended child stays a zombie until it is waited for; a detached thread does that so Open
  // returns at once. The exit status is dropped, so true means only that the program started.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

status_t BRoster::Launch(const char*, int argc, const char* const* args) const {
  if (argc < 1 || args == nullptr || args[0] == nullptr) return B_BAD_VALUE;
  return CurrentLauncher()->Open(args[0]) ? B_OK : B_ERROR;
}

status_t BRoster::Launch(const entry_ref* ref) const {
  if (ref == nullptr || ref->path.empty()) return B_BAD_VALUE;
  return CurrentLauncher()->Open(ref->path) ? B_OK : B_ERROR;
}
