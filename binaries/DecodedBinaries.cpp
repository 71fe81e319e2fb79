#include "binaries/DecodedBinaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

void RemoveDecodedBinaries(const std::string& attachedDir) {
  // A trailing slash would make the kernel follow a symbolic link in place of the directory.
  std::string dir = attachedDir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();

  int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return;
  int listFd = dup(dirFd);
  DIR* listing = listFd < 0 ? nullptr : fdopendir(listFd);
  if (!listing) {
    if (listFd >= 0) close(listFd);
    close(dirFd);
    return;
  }

  // Names are collected first so that removing entries cannot disturb the listing.
  std::vector<std::string> names;
  while (dirent* entry = readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  closedir(listing);

  for (const std::string& name : names) {
    struct stat st;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) continue;
    // Without AT_REMOVEDIR unlinkat never removes a directory and never follows a link, even if
    // the entry was swapped after the check above.
    unlinkat(dirFd, name.c_str(), 0);
  }
  close(dirFd);
}
