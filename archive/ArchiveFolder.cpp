/*
 * Holds one archive directory open by descriptor and makes every change to its files relative to
 * that descriptor, so replacing the directory's path later cannot redirect a write. The
 * constructor ends with either a descriptor or a refusal text, and each writing method checks the
 * descriptor first and hands back that text if there is none. Those methods take no lock: appends
 * and replacements of the same file must be serialised by the caller, as the index code does with
 * its mutex.
 */
#include "archive/ArchiveFolder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include "archive/ArchiveIndex.h"

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr int kNamesTried = 100000;
constexpr int kTempNamesTried = 100;

void SetError(std::string* err, const std::string& what, int errnum) {
  if (err != nullptr) *err = what + ": " + std::strerror(errnum);
}

// A write may take only part of the bytes, so the rest is offered again: if 4 of 10 go out, the
// next call gets the remaining 6. Empty input succeeds without a write.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A zero return sets no errno, yet callers build their message from it.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// ".<name>.tmp-<pid>-<n>-<r>", the form the start-up clean-up knows as a replacement's leftover.
std::string ReplacementTempName(const char* name) {
  // The counter is shared by all threads, so two of them cannot get the same number; the generator
  // is per thread because it is not synchronised.
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 random{std::random_device{}()};
  return "." + std::string(name) + ".tmp-" + std::to_string(getpid()) + "-" +
         std::to_string(counter.fetch_add(1)) + "-" + std::to_string(random() % 1000000u);
}

}  // namespace

ArchiveFolder::ArchiveFolder(const std::string& dataDirectory, int which, bool create)
    : path_(ArchiveDirectoryPath(dataDirectory, which)) {
  // EEXIST passes whatever stands at the name, even a dangling link; the open below decides
  // whether it is usable.
  if (create && mkdir(path_.c_str(), kFolderMode) != 0 && errno != EEXIST) {
    refusal_ = std::string("The ") + ArchiveFolderName(which) +
               " folder cannot be made: " + std::strerror(errno);
    return;
  }
  fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ >= 0) return;
  // Building the message strings could change errno.
  const int why = errno;
  if (why == ENOENT) {
    missing_ = true;
    refusal_ = std::string("There is no ") + ArchiveFolderName(which) + " folder.";
  } else if (why == ELOOP || why == ENOTDIR) {
    refusal_ = std::string("The ") + ArchiveFolderName(which) +
               " folder is a link or no folder: nothing is written there.";
  } else {
    refusal_ = std::string("The ") + ArchiveFolderName(which) +
               " folder cannot be opened: " + std::strerror(why);
  }
}

ArchiveFolder::~ArchiveFolder() {
  if (fd_ >= 0) close(fd_);
}

bool ArchiveFolder::MoveIn(const std::string& from, std::string_view prefix, std::string* name,
                           std::string* err) const {
  if (fd_ < 0) {
    if (err != nullptr) *err = refusal_;
    return false;
  }
  // The move itself refuses a name that is taken, so a name is never looked at first: whatever
  // stands there (or appears there meanwhile) stays, and the next number is tried.
  for (int n = 0; n < kNamesTried; ++n) {
    std::string candidate(prefix);
    candidate += std::to_string(n);
    if (renameat2(AT_FDCWD, from.c_str(), fd_, candidate.c_str(), RENAME_NOREPLACE) == 0) {
      *name = std::move(candidate);
      return true;
    }
    // Only a taken name is worth another number. Other errors, such as a missing source or a
    // different file system, end the search at once.
    if (errno != EEXIST) {
      SetError(err, "cannot move " + from + " into " + path_, errno);
      return false;
    }
  }
  if (err != nullptr) *err = "no free name is left in " + path_;
  return false;
}

bool ArchiveFolder::AppendTo(const char* name, std::string_view bytes, std::string* err) const {
  if (fd_ < 0) {
    if (err != nullptr) *err = refusal_;
    return false;
  }
  // O_NONBLOCK keeps a pipe planted at the name from stalling the open; it is refused below.
  int fd = openat(fd_, name, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    SetError(err, "cannot open " + path_ + "/" + name, errno);
    return false;
  }
  struct stat st;
  // Checking the open descriptor rather than the name ensures the file examined is the one
  // written.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    if (err != nullptr) *err = path_ + "/" + name + " is not a plain file";
    return false;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // The rollback cuts back to this length, which is right only while nobody else appends.
  const off_t end = lseek(fd, 0, SEEK_END);
  bool ok = WriteAll(fd, bytes);
  if (!ok) {
    SetError(err, "cannot append to " + path_ + "/" + name, errno);
    // Half a record would put every record after it out of step.
    if (end >= 0 && ftruncate(fd, end) != 0) {
      // Nothing more can be done.
    }
  }
  if (close(fd) != 0 && ok) {
    SetError(err, "cannot close " + path_ + "/" + name, errno);
    ok = false;
  }
  return ok;
}

bool ArchiveFolder::Replace(const char* name, std::string_view bytes, mode_t mode,
                            std::string* err) const {
  if (fd_ < 0) {
    if (err != nullptr) *err = refusal_;
    return false;
  }
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < kTempNamesTried && fd < 0; ++attempt) {
    temp = ReplacementTempName(name);
    // O_EXCL makes an existing entry fail with EEXIST, which leads to a fresh name.
    fd = openat(fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    SetError(err, "cannot create a temporary file in " + path_, errno);
    return false;
  }
  // Syncing before the rename keeps a crash from leaving the final name on incomplete data.
  const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
  const int writeErrno = errno;
  if (close(fd) != 0 || !written) {
    unlinkat(fd_, temp.c_str(), 0);
    SetError(err, "cannot write " + path_ + "/" + temp, written ? errno : writeErrno);
    return false;
  }
  if (renameat(fd_, temp.c_str(), fd_, name) != 0) {
    SetError(err, "cannot replace " + path_ + "/" + name, errno);
    unlinkat(fd_, temp.c_str(), 0);
    return false;
  }
  // Some file systems cannot sync a directory; the rename has happened all the same.
  if (fsync(fd_) != 0 && errno != EINVAL && errno != ENOTSUP) {
    // False here does not mean the old content remains: the new file is already in place.
    SetError(err, "cannot sync " + path_, errno);
    return false;
  }
  return true;
}
