#include "app/StaleFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "archive/ArchiveIndex.h"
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

bool IsStaleReplacement(std::string_view name) {
  pid_t writer = 0;
  return IsReplacementTempName(name, &writer) && !WriterIsRunning(writer);
}

bool IsStaleInDataDirectory(std::string_view name) {
  return IsFixedScratchName(name) || IsStaleReplacement(name);
}

// Removes the plain files of the open directory `dirFd` whose names `isStale` picks; `dirFd` is
// closed. Each entry is asked about itself: a link is never followed, and only a plain file is
// ours.
int RemoveStaleEntries(int dirFd, bool (*isStale)(std::string_view)) {
  DIR* dir = fdopendir(dirFd);
  if (dir == nullptr) {
    close(dirFd);
    return 0;
  }
  int removed = 0;
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (!isStale(name)) continue;
    struct stat st;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (unlinkat(dirFd, name, 0) == 0) ++removed;
  }
  closedir(dir);  // closes dirFd too
  return removed;
}

}  // namespace

int RemoveStaleFiles(const std::string& dataDir) {
  int dataFd = open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dataFd < 0) return 0;
  int removed = 0;
  // The archives' index rewrites leave their replacements inside the archive folders; a folder
  // that is a link is not entered.
  for (int which : {kSentArchive, kKeptArchive}) {
    int archiveFd =
        openat(dataFd, ArchiveFolderName(which), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (archiveFd >= 0) removed += RemoveStaleEntries(archiveFd, IsStaleReplacement);
  }
  return removed + RemoveStaleEntries(dataFd, IsStaleInDataDirectory);
}
