/*
 * Finds the home directory from HOME, or from the password database when HOME is unset or empty,
 * and derives the other results from it. An empty string means no home was found, which
 * find_directory turns into B_ENTRY_NOT_FOUND.
 */
#include "platform/storage/FindDirectory.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "platform/storage/Directory.h"
#include "platform/storage/Path.h"
#include "platform/storage/StorageDefs.h"

namespace {

std::string PasswordHome() {
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it has no size to suggest, hence the fallback.
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  // A user without an entry is not an error: the call returns 0 and leaves `found` null. pw_dir
  // points into `buffer`, so it is returned as a copied string.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return "";
  }
  return found->pw_dir;
}

}  // namespace

std::string UserHomeDirectory() {
  const char* home = getenv("HOME");
  std::string dir = home != nullptr && *home != '\0' ? std::string(home) : PasswordHome();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string OrvikDataDirectory() {
  std::string home = UserHomeDirectory();
  if (home.empty()) return "";
  return home == "/" ? "/orvik" : home + "/orvik";
}

status_t find_directory(directory_which which, BPath* path, bool createIt) {
  if (path == nullptr) return B_BAD_VALUE;
  if (which != B_USER_DIRECTORY) {
    path->Unset();
    return B_BAD_VALUE;
  }
  std::string dir = UserHomeDirectory();
  if (dir.empty()) {
    path->Unset();
    return B_ENTRY_NOT_FOUND;
  }
  if (createIt) {
    status_t result = create_directory(dir.c_str(), kDefaultDirectoryMode);
    if (result != B_OK) {
      path->Unset();
      return result;
    }
  }
  return path->SetTo(dir.c_str());
}
