#include "app/StaleFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "groups/GroupList.h"
#include "groups/Subscriptions.h"
#include "kill/KillFile.h"
#include "platform/storage/AtomicFile.h"

namespace {

bool IsFixedScratchName(std::string_view name) {
  return name == kListTempFileName || name == kSubscribedTempName || name == kKillTempFileName;
}

// A replacement still being written by a running program (this one, or a second copy of it)
// is not stale.
bool WriterIsRunning(pid_t writer) {
  if (writer == getpid()) return true;
  return kill(writer, 0) == 0 || errno == EPERM;
}

bool IsStale(std::string_view name) {
  if (IsFixedScratchName(name)) return true;
  pid_t writer = 0;
  return IsReplacementTempName(name, &writer) && !WriterIsRunning(writer);
}

}  // namespace

int RemoveStaleFiles(const std::string& dataDir) {
  int dirFd = open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* dir = fdopendir(dirFd);
  if (dir == nullptr) {
    close(dirFd);
    return 0;
  }
  int removed = 0;
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (!IsStale(name)) continue;
    // Asked of the entry itself: a link is never followed, and only a plain file is ours.
    struct stat st;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (unlinkat(dirFd, name, 0) == 0) ++removed;
  }
  closedir(dir);  // closes dirFd too
  return removed;
}
