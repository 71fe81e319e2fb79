/*
 * Keeps a file system entry as an absolute path and a status, with no open descriptor behind it. A
 * usable path given to SetTo goes through ResolveEntry, which tidies it and requires the holding
 * directory to exist. Questions about the entry are put to the disk anew on each call through
 * GetStat, so answers can change between calls. Rename and MoveTo differ in how they work out the
 * target and then share MoveToPath, which moves path_ along once the rename has succeeded.
 */
#include "platform/storage/Entry.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/storage/Directory.h"
#include "platform/storage/Path.h"
#include "platform/storage/PathString.h"
#include "platform/storage/StorageDefs.h"

// Trailing slashes are skipped first: in "/mail/sent/" the last other character is at 9 and the
// slash before it at 5, so 4 characters from 6 give "sent". A path that is empty or all slashes
// gives "".
std::string entry_ref::Name() const {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return "";
  size_t slash = path.rfind('/', end);
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(start, end + 1 - start);
}

// A constructor cannot return the status, so callers read it from InitCheck.
BEntry::BEntry(const char* path, bool traverse) { SetTo(path, traverse); }

BEntry::BEntry(const entry_ref* ref, bool traverse) { SetTo(ref, traverse); }

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse) {
  SetTo(dir, path, traverse);
}

namespace {

// Resolves `path` against `base` into `*out`, follows a final link when asked, and checks that
// the directory holding the entry exists.
status_t ResolveEntry(const std::string& base, const char* path, bool traverse, std::string* out) {
  std::string clean;
  status_t result = ResolveStoragePath(base, path, &clean);
  if (result != B_OK) return result;

  struct stat st;
  // A failing lstat is no error at this point: a missing name goes on as an entry that does not
  // exist yet.
  if (traverse && lstat(clean.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char real[PATH_MAX];
    // realpath needs the target to exist, so a dangling link fails here. It also resolves links in
    // the directories above, so the whole path may change.
    if (realpath(clean.c_str(), real) == nullptr) return StatusFromErrno(errno);
    result = ResolveStoragePath("", real, &clean);
    if (result != B_OK) return result;
  }

  std::string parent = PathParent(clean);
  if (!parent.empty()) {
    // stat rather than lstat, so the holding directory may itself be reached through a link.
    if (stat(parent.c_str(), &st) != 0) return StatusFromErrno(errno);
    if (!S_ISDIR(st.st_mode)) return B_NOT_A_DIRECTORY;
  }
  *out = std::move(clean);
  return B_OK;
}

}  // namespace

status_t BEntry::SetTo(const char* path, bool traverse) {
  path_.clear();
  status_ = ResolveEntry("", path, traverse, &path_);
  if (status_ != B_OK) path_.clear();
  return status_;
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse) {
  if (ref == nullptr) {
    path_.clear();
    status_ = B_BAD_VALUE;
    return status_;
  }
  return SetTo(ref->path.c_str(), traverse);
}

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse) {
  BEntry dirEntry;
  // GetEntry doubles as the test that `dir` is set; whatever its reason for failing, the caller
  // sees B_BAD_VALUE.
  if (dir == nullptr || dir->GetEntry(&dirEntry) != B_OK) {
    path_.clear();
    status_ = B_BAD_VALUE;
    return status_;
  }
  path_.clear();
  status_ = ResolveEntry(dirEntry.path_, path, traverse, &path_);
  if (status_ != B_OK) path_.clear();
  return status_;
}

void BEntry::Unset() {
  path_.clear();
  status_ = B_NO_INIT;
}

status_t BEntry::GetStat(struct stat* st) const {
  if (st == nullptr) return B_BAD_VALUE;
  if (status_ != B_OK) return B_NO_INIT;
  // lstat describes a link as itself, which is why IsFile and IsDirectory are both false on one.
  if (lstat(path_.c_str(), st) != 0) return StatusFromErrno(errno);
  return B_OK;
}

bool BEntry::Exists() const {
  struct stat st;
  // Any failure counts as absent, including a directory above that may not be searched.
  return GetStat(&st) == B_OK;
}

bool BEntry::IsFile() const {
  struct stat st;
  return GetStat(&st) == B_OK && S_ISREG(st.st_mode);
}

bool BEntry::IsDirectory() const {
  struct stat st;
  return GetStat(&st) == B_OK && S_ISDIR(st.st_mode);
}

bool BEntry::IsSymLink() const {
  struct stat st;
  return GetStat(&st) == B_OK && S_ISLNK(st.st_mode);
}

status_t BEntry::GetSize(off_t* size) const {
  if (size == nullptr) return B_BAD_VALUE;
  struct stat st;
  status_t result = GetStat(&st);
  // The caller's variable is written on success alone and keeps its old value otherwise.
  if (result == B_OK) *size = st.st_size;
  return result;
}

status_t BEntry::GetModificationTime(time_t* mtime) const {
  if (mtime == nullptr) return B_BAD_VALUE;
  struct stat st;
  status_t result = GetStat(&st);
  if (result == B_OK) *mtime = st.st_mtime;
  return result;
}

status_t BEntry::GetPath(BPath* path) const {
  if (path == nullptr) return B_BAD_VALUE;
  if (status_ != B_OK) {
    path->Unset();
    return B_NO_INIT;
  }
  return path->SetTo(path_.c_str());
}

status_t BEntry::GetRef(entry_ref* ref) const {
  if (ref == nullptr) return B_BAD_VALUE;
  if (status_ != B_OK) return B_NO_INIT;
  ref->path = path_;
  return B_OK;
}

status_t BEntry::GetName(char* buffer) const {
  if (buffer == nullptr) return B_BAD_VALUE;
  // Ending the string first leaves an empty name, not stale text, when the entry is not set.
  buffer[0] = '\0';
  if (status_ != B_OK) return B_NO_INIT;
  std::string name = PathLeaf(path_);
  // A longer name is cut to leave one byte for the terminator.
  size_t length = std::min(name.size(), static_cast<size_t>(B_FILE_NAME_LENGTH - 1));
  std::memcpy(buffer, name.data(), length);
  buffer[length] = '\0';
  return B_OK;
}

status_t BEntry::GetParent(BEntry* parent) const {
  if (parent == nullptr) return B_BAD_VALUE;
  if (status_ != B_OK) return B_NO_INIT;
  std::string up = PathParent(path_);
  if (up.empty()) return B_ENTRY_NOT_FOUND;
  // `up` is a separate copy, so an entry may be passed as its own parent to climb one level.
  return parent->SetTo(up.c_str());
}

status_t BEntry::GetParent(BDirectory* parent) const {
  if (parent == nullptr) return B_BAD_VALUE;
  if (status_ != B_OK) return B_NO_INIT;
  std::string up = PathParent(path_);
  if (up.empty()) return B_ENTRY_NOT_FOUND;
  return parent->SetTo(up.c_str());
}

status_t BEntry::Rename(const char* path, bool clobber) {
  if (status_ != B_OK) return B_NO_INIT;
  std::string target;
  // The base is the directory holding the entry, so a plain name stays beside the old one.
  status_t result = ResolveStoragePath(PathParent(path_), path, &target);
  if (result != B_OK) return result;
  return MoveToPath(target, clobber);
}

status_t BEntry::MoveTo(BDirectory* dir, const char* path, bool clobber) {
  if (status_ != B_OK) return B_NO_INIT;
  BEntry dirEntry;
  if (dir == nullptr || dir->GetEntry(&dirEntry) != B_OK) return B_BAD_VALUE;
  std::string name = path != nullptr ? std::string(path) : PathLeaf(path_);
  std::string target;
  status_t result = ResolveStoragePath(dirEntry.path_, name.c_str(), &target);
  if (result != B_OK) return result;
  return MoveToPath(target, clobber);
}

status_t BEntry::MoveToPath(const std::string& target, bool clobber) {
  // Renaming to the same path has nothing to move but must still find the entry. Without this
  // branch the no-replace rename would report the entry as being in its own way.
  if (target == path_) {
    struct stat st;
    return lstat(path_.c_str(), &st) == 0 ? B_OK : StatusFromErrno(errno);
  }
  int rc =
      renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), clobber ? 0 : RENAME_NOREPLACE);
  // EINVAL comes from a file system without the flag, ENOSYS from a kernel without the call. With
  // `clobber` no flag is passed, so there is nothing to fall back from.
  if (rc != 0 && !clobber && (errno == EINVAL || errno == ENOSYS)) {
    // File systems without no-replace renames: check first, accepting the small race.
    struct stat st;
    // lstat makes a dangling link count as a name already taken.
    if (lstat(target.c_str(), &st) == 0) return B_FILE_EXISTS;
    rc = rename(path_.c_str(), target.c_str());
  }
  if (rc != 0) return StatusFromErrno(errno);
  // Changed after success alone, so a failed rename leaves the object on its old name.
  path_ = target;
  return B_OK;
}

status_t BEntry::Remove() {
  if (status_ != B_OK) return B_NO_INIT;
  struct stat st;
  if (lstat(path_.c_str(), &st) != 0) return StatusFromErrno(errno);
  // unlink does not remove directories, and rmdir refuses one that still has entries.
  int rc = S_ISDIR(st.st_mode) ? rmdir(path_.c_str()) : unlink(path_.c_str());
  return rc == 0 ? B_OK : StatusFromErrno(errno);
}

// Compares text, not files: two hard links to one file differ. Two objects never set are equal,
// but one never set and one whose SetTo failed are not.
bool BEntry::operator==(const BEntry& other) const {
  return status_ == other.status_ && path_ == other.path_;
}
