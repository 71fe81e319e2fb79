/*
 * Implements a directory object made of a resolved path and a status, plus a function that creates
 * a whole chain of directories. SetTo settles path and status together, and the operations on the
 * directory's content do nothing unless the status is B_OK. Names passed in are resolved against
 * the stored path before any system call sees them. Iteration runs through one listing, opened on
 * first use and shared by GetNextEntry and GetNextRef, so a call to either moves both on.
 */
#include "platform/storage/Directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/storage/Entry.h"
#include "platform/storage/File.h"
#include "platform/storage/PathString.h"

namespace {

// The node kind of an lstat result, as a B_*_NODE flag (0 for devices, pipes and sockets).
int32_t NodeFlavor(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return B_FILE_NODE;
  if (S_ISDIR(st.st_mode)) return B_DIRECTORY_NODE;
  if (S_ISLNK(st.st_mode)) return B_SYMLINK_NODE;
  return 0;
}

// Uses lstat, so a symbolic link counts as a link whatever it points to, and a dangling one still
// exists.
bool MatchesFlavor(const std::string& path, int32_t nodeFlags) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  // Must come before the flag test: devices, pipes and sockets have flavor 0, which no mask
  // matches, yet they count as any node.
  if ((nodeFlags & B_ANY_NODE) == B_ANY_NODE) return true;
  return (NodeFlavor(st) & nodeFlags) != 0;
}

bool IsDotName(const char* name) {
  // Each character is looked at only after the one before it proved not to be the terminator, so
  // short names are not read past their end.
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

// A constructor cannot return the result, so it stays in status_ for later calls to go by.
BDirectory::BDirectory(const char* path) { SetTo(path); }

BDirectory::BDirectory(const entry_ref* ref) { SetTo(ref); }

BDirectory::BDirectory(const BEntry* entry) { SetTo(entry); }

BDirectory::BDirectory(const BDirectory* dir, const char* path) { SetTo(dir, path); }

BDirectory::~BDirectory() { CloseListing(); }

// The open listing is not copied: both destructors would close the same stream.
BDirectory::BDirectory(const BDirectory& other) : path_(other.path_), status_(other.status_) {}

BDirectory& BDirectory::operator=(const BDirectory& other) {
  // Assigning an object to itself would otherwise close its listing and lose the position.
  if (this != &other) {
    CloseListing();
    path_ = other.path_;
    status_ = other.status_;
  }
  return *this;
}

status_t BDirectory::SetTo(const char* path) {
  Unset();
  std::string clean;
  status_ = ResolveStoragePath("", path, &clean);
  if (status_ != B_OK) return status_;
  struct stat st;
  // stat follows links, so a link to a directory is accepted. path_ is filled in only on success
  // and stays empty after any failure.
  if (stat(clean.c_str(), &st) != 0) {
    status_ = StatusFromErrno(errno);
  } else if (!S_ISDIR(st.st_mode)) {
    status_ = B_NOT_A_DIRECTORY;
  } else {
    path_ = std::move(clean);
  }
  return status_;
}

status_t BDirectory::SetTo(const entry_ref* ref) {
  if (ref == nullptr) {
    Unset();
    status_ = B_BAD_VALUE;
    return status_;
  }
  return SetTo(ref->path.c_str());
}

status_t BDirectory::SetTo(const BEntry* entry) {
  if (entry == nullptr || entry->InitCheck() != B_OK) {
    Unset();
    status_ = B_BAD_VALUE;
    return status_;
  }
  std::string path = entry->path_;
  return SetTo(path.c_str());
}

status_t BDirectory::SetTo(const BDirectory* dir, const char* path) {
  std::string full;
  status_t result = B_BAD_VALUE;
  // Resolved into a local string before anything is reset, so `dir` may be this very object.
  if (dir != nullptr && dir->status_ == B_OK) result = ResolveStoragePath(dir->path_, path, &full);
  if (result != B_OK) {
    Unset();
    status_ = result;
    return status_;
  }
  return SetTo(full.c_str());
}

void BDirectory::Unset() {
  // The listing belongs to the old path and must not outlive it.
  CloseListing();
  path_.clear();
  status_ = B_NO_INIT;
}

void BDirectory::CloseListing() {
  if (listing_ != nullptr) {
    closedir(listing_);
    listing_ = nullptr;
  }
}

bool BDirectory::Contains(const char* path, int32_t nodeFlags) const {
  if (status_ != B_OK || path == nullptr || *path == '\0') return false;
  std::string full;
  if (ResolveStoragePath(path_, path, &full) != B_OK) return false;
  // A ".." may lead out of the directory; such a path is not contained in it.
  std::string prefix = path_ == "/" ? "/" : path_ + "/";
  // The trailing slash in the prefix keeps siblings out: for "/a/b", "/a/b/c" passes but "/a/bc"
  // does not. The length test excludes the root itself, where path and prefix are both "/".
  if (full.compare(0, prefix.size(), prefix) != 0 || full.size() == prefix.size()) return false;
  return MatchesFlavor(full, nodeFlags);
}

bool BDirectory::Contains(const BEntry* entry, int32_t nodeFlags) const {
  if (entry == nullptr || entry->InitCheck() != B_OK) return false;
  return Contains(entry->path_.c_str(), nodeFlags);
}

status_t BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const {
  if (entry == nullptr) return B_BAD_VALUE;
  entry->Unset();
  if (status_ != B_OK) return B_NO_INIT;
  std::string full;
  status_t result = ResolveStoragePath(path_, path, &full);
  if (result != B_OK) return result;
  result = entry->SetTo(full.c_str(), traverse);
  // SetTo may succeed for a name that is not there, so existence is asked for separately. After
  // any failure the entry is left unset.
  if (result == B_OK && !entry->Exists()) result = B_ENTRY_NOT_FOUND;
  if (result != B_OK) entry->Unset();
  return result;
}

status_t BDirectory::GetEntry(BEntry* entry) const {
  if (entry == nullptr) return B_BAD_VALUE;
  if (status_ != B_OK) {
    entry->Unset();
    return B_NO_INIT;
  }
  return entry->SetTo(path_.c_str());
}

status_t BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists,
                                mode_t createMode) {
  if (status_ != B_OK) return B_NO_INIT;
  uint32_t openMode =
      B_READ_WRITE | B_CREATE_FILE | (failIfExists ? B_FAIL_IF_EXISTS : B_ERASE_FILE);
  BFile local;
  // A caller that passes null still gets the file created, through the local object.
  BFile* target = file != nullptr ? file : &local;
  return target->SetTo(this, path, openMode, createMode);
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir) {
  if (status_ != B_OK) return B_NO_INIT;
  std::string full;
  status_t result = ResolveStoragePath(path_, path, &full);
  if (result != B_OK) return result;
  // Makes one level only: a missing parent or an existing name is an error, unlike in
  // create_directory.
  if (mkdir(full.c_str(), kDefaultDirectoryMode) != 0) return StatusFromErrno(errno);
  return dir != nullptr ? dir->SetTo(full.c_str()) : B_OK;
}

status_t BDirectory::NextName(std::string* path) {
  if (status_ != B_OK) return B_NO_INIT;
  if (listing_ == nullptr) {
    listing_ = opendir(path_.c_str());
    if (listing_ == nullptr) return StatusFromErrno(errno);
  }
  for (;;) {
    // readdir returns null both at the end and on an error; only errno, cleared beforehand, tells
    // them apart.
    errno = 0;
    struct dirent* item = readdir(listing_);
    if (item == nullptr) return errno != 0 ? StatusFromErrno(errno) : B_ENTRY_NOT_FOUND;
    if (IsDotName(item->d_name)) continue;
    *path = JoinPath(path_, item->d_name);
    return B_OK;
  }
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse) {
  if (entry == nullptr) return B_BAD_VALUE;
  std::string path;
  status_t result = NextName(&path);
  if (result != B_OK) {
    entry->Unset();
    return result;
  }
  // A link that cannot be followed is handed out as itself, so one broken link does not end the
  // caller's loop.
  if (traverse && entry->SetTo(path.c_str(), true) == B_OK) return B_OK;
  return entry->SetTo(path.c_str(), false);
}

status_t BDirectory::GetNextRef(entry_ref* ref) {
  if (ref == nullptr) return B_BAD_VALUE;
  std::string path;
  status_t result = NextName(&path);
  // On failure `ref` keeps its old value, whereas GetNextEntry unsets its entry.
  if (result == B_OK) ref->path = std::move(path);
  return result;
}

status_t BDirectory::Rewind() {
  if (status_ != B_OK) return B_NO_INIT;
  // With no listing open there is nothing to do, as the next one starts at the beginning.
  if (listing_ != nullptr) rewinddir(listing_);
  return B_OK;
}

int32_t BDirectory::CountEntries() const {
  if (status_ != B_OK) return 0;
  // A separate stream leaves the position of a running iteration alone. The result 0 can also mean
  // that the directory could not be read.
  DIR* listing = opendir(path_.c_str());
  if (listing == nullptr) return 0;
  int32_t count = 0;
  while (struct dirent* item = readdir(listing)) {
    if (!IsDotName(item->d_name)) ++count;
  }
  closedir(listing);
  return count;
}

status_t create_directory(const char* path, mode_t mode) {
  std::string full;
  status_t result = ResolveStoragePath("", path, &full);
  if (result != B_OK) return result;
  // Walk down from the root, making each missing level.
  size_t end = 0;
  // For "/a/b" the levels are "/a", then "/a/b" once no further slash is found. Searching from end
  // + 1 skips the leading slash. `mode` applies to each new level, so it must let the owner create
  // entries inside; levels already made stay when a later one fails.
  while (end != std::string::npos) {
    end = full.find('/', end + 1);
    std::string level = full.substr(0, end);
    if (mkdir(level.c_str(), mode) == 0) continue;
    // EEXIST is the normal case for upper levels, but the name may also be a file, hence the check
    // that follows; a link to a directory passes it.
    if (errno != EEXIST) return StatusFromErrno(errno);
    struct stat st;
    if (stat(level.c_str(), &st) != 0) return StatusFromErrno(errno);
    if (!S_ISDIR(st.st_mode)) return B_NOT_A_DIRECTORY;
  }
  return B_OK;
}
