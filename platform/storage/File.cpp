/*
 * Opens regular files through POSIX descriptors and moves bytes to and from them. The constructors
 * and the other SetTo overloads reduce their argument to a path and end in SetTo(const char*),
 * which closes the old file, opens the new one and checks its kind before keeping the descriptor.
 * Between calls fd_ is valid only while status_ is B_OK, so the other methods test fd_ and return
 * status_ as the error when nothing is open. System call failures are turned into a status by
 * StatusFromErrno.
 */
#include "platform/storage/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "platform/storage/Directory.h"
#include "platform/storage/Entry.h"
#include "platform/storage/PathString.h"

namespace {

// The access mode is a small number within openMode, not a set of independent bits, so it is
// masked out and compared whole. It goes to open() unchanged, which needs the B_ access constants
// to equal the O_ ones.
constexpr uint32_t kAccessMask = O_ACCMODE;

// B_FAIL_IF_EXISTS brings O_CREAT along because O_EXCL has no defined meaning without it.
// O_CLOEXEC keeps the descriptor out of programs started by exec, and O_NOCTTY keeps a terminal
// from becoming the controlling one before SetTo has checked the file's kind.
int OpenFlags(uint32_t openMode) {
  int flags = static_cast<int>(openMode & kAccessMask) | O_CLOEXEC | O_NOCTTY;
  if (openMode & B_CREATE_FILE) flags |= O_CREAT;
  if (openMode & B_FAIL_IF_EXISTS) flags |= O_CREAT | O_EXCL;
  if (openMode & B_ERASE_FILE) flags |= O_TRUNC;
  if (openMode & B_OPEN_AT_END) flags |= O_APPEND;
  if (openMode & B_NO_FOLLOW_LINK) flags |= O_NOFOLLOW;
  return flags;
}

// Counts are returned as ssize_t, where a larger size would turn negative and look like an error.
size_t ClampCount(size_t size) { return std::min(size, static_cast<size_t>(SSIZE_MAX)); }

// Repeats `transfer(done, left)` (one read or write of up to `left` bytes, `done` bytes in) until
// `size` bytes have moved or the file ends. Interrupted calls are retried; an error after some
// bytes moved ends the transfer with what moved, an error before gives its status.
template <typename Transfer>
ssize_t TransferAll(size_t size, Transfer transfer) {
  size = ClampCount(size);
  size_t done = 0;
  while (done < size) {
    // If 10 bytes are asked for and the first call moves 4, the next is transfer(4, 6). A size of
    // 0 makes no call at all and returns 0.
    ssize_t n = transfer(done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (done > 0) break;
      return StatusFromErrno(errno);
    }
    // Without this stop, a read at the end of the file would repeat forever.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

BFile::BFile(const char* path, uint32_t openMode, mode_t createMode) {
  SetTo(path, openMode, createMode);
}

BFile::BFile(const entry_ref* ref, uint32_t openMode, mode_t createMode) {
  SetTo(ref, openMode, createMode);
}

BFile::BFile(const BEntry* entry, uint32_t openMode, mode_t createMode) {
  SetTo(entry, openMode, createMode);
}

BFile::BFile(const BDirectory* dir, const char* path, uint32_t openMode, mode_t createMode) {
  SetTo(dir, path, openMode, createMode);
}

BFile::~BFile() { Unset(); }

// The source is left as if never set, so its destructor does not close the descriptor that now
// belongs here.
BFile::BFile(BFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      openMode_(std::exchange(other.openMode_, 0)),
      status_(std::exchange(other.status_, B_NO_INIT)) {}

BFile& BFile::operator=(BFile&& other) noexcept {
  // Moving an object onto itself would otherwise close its own file in Unset.
  if (this != &other) {
    Unset();
    fd_ = std::exchange(other.fd_, -1);
    openMode_ = std::exchange(other.openMode_, 0);
    status_ = std::exchange(other.status_, B_NO_INIT);
  }
  return *this;
}

// The old file is closed before the new path is even looked at, so after a failure the object is
// closed and holds the reason.
status_t BFile::SetTo(const char* path, uint32_t openMode, mode_t createMode) {
  Unset();
  std::string clean;
  status_ = ResolveStoragePath("", path, &clean);
  if (status_ != B_OK) return status_;

  // O_NONBLOCK keeps open() from waiting on a pipe planted under a file's name; it is cleared
  // again once the file is known to be a regular one.
  int fd;
  do {
    fd = open(clean.c_str(), OpenFlags(openMode) | O_NONBLOCK, createMode & 07777);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    status_ = StatusFromErrno(errno);
    return status_;
  }
  struct stat st;
  // Asking the descriptor rather than the path checks the very file that was opened, even if the
  // name has been replaced since.
  if (fstat(fd, &st) != 0) {
    // The status is taken before close(), which may overwrite errno.
    status_ = StatusFromErrno(errno);
    close(fd);
    return status_;
  }
  // A directory gets this far when opened for reading; opening one for writing already fails in
  // open().
  if (!S_ISREG(st.st_mode)) {
    status_ = S_ISDIR(st.st_mode) ? B_IS_A_DIRECTORY : B_NOT_A_FILE;
    close(fd);
    return status_;
  }
  // F_SETFL replaces the whole set of status flags, so the present ones are fetched first to keep
  // others such as O_APPEND.
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    status_ = StatusFromErrno(errno);
    close(fd);
    return status_;
  }
  // Nothing is stored until every check has passed, which is why the failure paths above close the
  // local descriptor themselves.
  fd_ = fd;
  openMode_ = openMode;
  status_ = B_OK;
  return status_;
}

status_t BFile::SetTo(const entry_ref* ref, uint32_t openMode, mode_t createMode) {
  if (ref == nullptr) {
    Unset();
    status_ = B_BAD_VALUE;
    return status_;
  }
  return SetTo(ref->path.c_str(), openMode, createMode);
}

// An entry whose file is missing is accepted as long as it is set up, so B_CREATE_FILE can create
// it. One that is not set up gives B_BAD_VALUE, not its own status.
status_t BFile::SetTo(const BEntry* entry, uint32_t openMode, mode_t createMode) {
  if (entry == nullptr || entry->InitCheck() != B_OK) {
    Unset();
    status_ = B_BAD_VALUE;
    return status_;
  }
  std::string path = entry->path_;
  return SetTo(path.c_str(), openMode, createMode);
}

status_t BFile::SetTo(const BDirectory* dir, const char* path, uint32_t openMode,
                      mode_t createMode) {
  BEntry dirEntry;
  std::string full;
  status_t result = B_BAD_VALUE;
  // The directory's path is reached through its entry, since BFile is a friend of BEntry but not
  // of BDirectory. A null or unset directory leaves B_BAD_VALUE in place.
  if (dir != nullptr && dir->GetEntry(&dirEntry) == B_OK) {
    result = ResolveStoragePath(dirEntry.path_, path, &full);
  }
  if (result != B_OK) {
    Unset();
    status_ = result;
    return status_;
  }
  return SetTo(full.c_str(), openMode, createMode);
}

void BFile::Unset() {
  if (fd_ >= 0) {
    // The descriptor is released even when close reports EINTR; retrying could close a
    // descriptor that another thread has just been given.
    close(fd_);
    fd_ = -1;
  }
  openMode_ = 0;
  status_ = B_NO_INIT;
}

bool BFile::IsReadable() const {
  uint32_t access = openMode_ & kAccessMask;
  // The descriptor must be tested too: a closed object has openMode_ 0, which is the value of
  // O_RDONLY on Linux.
  return fd_ >= 0 && (access == B_READ_ONLY || access == B_READ_WRITE);
}

bool BFile::IsWritable() const {
  uint32_t access = openMode_ & kAccessMask;
  return fd_ >= 0 && (access == B_WRITE_ONLY || access == B_READ_WRITE);
}

ssize_t BFile::Read(void* buffer, size_t size) {
  if (fd_ < 0) return status_;
  if (buffer == nullptr && size > 0) return B_BAD_VALUE;
  return TransferAll(size, [&](size_t done, size_t left) {
    return read(fd_, static_cast<char*>(buffer) + done, left);
  });
}

// Access is not checked here; the kernel refuses a write on a read-only descriptor, and that comes
// back as a negative status.
ssize_t BFile::Write(const void* buffer, size_t size) {
  if (fd_ < 0) return status_;
  if (buffer == nullptr && size > 0) return B_BAD_VALUE;
  return TransferAll(size, [&](size_t done, size_t left) {
    return write(fd_, static_cast<const char*>(buffer) + done, left);
  });
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size) {
  if (fd_ < 0) return status_;
  if (position < 0 || (buffer == nullptr && size > 0)) return B_BAD_VALUE;
  return TransferAll(size, [&](size_t done, size_t left) {
    // The offset advances with the bytes done: after 4 bytes of a read at 100, the next pread
    // starts at 104.
    return pread(fd_, static_cast<char*>(buffer) + done, left, position + static_cast<off_t>(done));
  });
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size) {
  if (fd_ < 0) return status_;
  if (position < 0 || (buffer == nullptr && size > 0)) return B_BAD_VALUE;
  return TransferAll(size, [&](size_t done, size_t left) {
    return pwrite(fd_, static_cast<const char*>(buffer) + done, left,
                  position + static_cast<off_t>(done));
  });
}

off_t BFile::Seek(off_t position, uint32_t seekMode) {
  if (fd_ < 0) return status_;
  // Checking first keeps out further modes that lseek() may know on some systems.
  if (seekMode != SEEK_SET && seekMode != SEEK_CUR && seekMode != SEEK_END) return B_BAD_VALUE;
  off_t result = lseek(fd_, position, static_cast<int>(seekMode));
  return result < 0 ? StatusFromErrno(errno) : result;
}

off_t BFile::Position() const {
  if (fd_ < 0) return status_;
  off_t result = lseek(fd_, 0, SEEK_CUR);
  return result < 0 ? StatusFromErrno(errno) : result;
}

status_t BFile::GetSize(off_t* size) const {
  if (size == nullptr) return B_BAD_VALUE;
  if (fd_ < 0) return status_;
  struct stat st;
  if (fstat(fd_, &st) != 0) return StatusFromErrno(errno);
  *size = st.st_size;
  return B_OK;
}

status_t BFile::SetSize(off_t size) {
  if (fd_ < 0) return status_;
  if (size < 0) return B_BAD_VALUE;
  // Gives a clear status where ftruncate() would report a read-only descriptor as a bad argument
  // or descriptor. The position is not moved, so after a cut it may lie beyond the end.
  if (!IsWritable()) return B_PERMISSION_DENIED;
  int rc;
  do {
    rc = ftruncate(fd_, size);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? B_OK : StatusFromErrno(errno);
}

status_t BFile::SetPermissions(mode_t permissions) {
  if (fd_ < 0) return status_;
  // The umask does not narrow these bits, unlike those given at creation.
  return fchmod(fd_, permissions & 07777) == 0 ? B_OK : StatusFromErrno(errno);
}

status_t BFile::GetPermissions(mode_t* permissions) const {
  if (permissions == nullptr) return B_BAD_VALUE;
  if (fd_ < 0) return status_;
  struct stat st;
  if (fstat(fd_, &st) != 0) return StatusFromErrno(errno);
  *permissions = st.st_mode & 07777;
  return B_OK;
}

status_t BFile::Sync() {
  if (fd_ < 0) return status_;
  return fsync(fd_) == 0 ? B_OK : StatusFromErrno(errno);
}
