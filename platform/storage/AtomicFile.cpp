#include "platform/storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <random>

// How the atomic write works: the new content is written to "<dir>/.<name>.tmp-<pid>-<n>-<r>",
// created with O_EXCL | O_NOFOLLOW so that no other file (or symbolic link planted there) is
// ever reused, then fsync'ed and renamed over the target. rename() within one directory is
// atomic, so readers and a crash see the old file or the new one, and a link at the target is
// replaced rather than followed. Syncing the directory afterwards makes the rename itself
// durable. The process id in the name tells a leftover of a crashed run from the temporary
// file of a program still writing.

namespace {

constexpr char kTempMarker[] = ".tmp-";
constexpr size_t kWriteBufferBytes = size_t{1} << 16;

void SetError(std::string* err, const std::string& what, int errnum) {
  if (err) *err = what + ": " + std::strerror(errnum);
}

// Splits "dir/name" into its directory ("." when there is none) and its last component.
bool SplitPath(const std::string& path, std::string* dir, std::string* name) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *dir = ".";
    *name = path;
  } else {
    *dir = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
  }
  return !name->empty() && *name != "." && *name != "..";
}

std::string TempName(const std::string& dir, const std::string& name) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 rng{std::random_device{}()};
  std::string base = dir == "/" ? "/" : dir + "/";
  return base + "." + name + kTempMarker + std::to_string(getpid()) + "-" +
         std::to_string(counter.fetch_add(1)) + "-" + std::to_string(rng() % 1000000u);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool SyncDirectory(const std::string& dir, std::string* err) {
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) {
    SetError(err, "cannot open directory " + dir, errno);
    return false;
  }
  int rc = fsync(dfd);
  int saved = errno;
  close(dfd);
  // Some file systems cannot sync a directory at all; the rename has still happened.
  if (rc != 0 && saved != EINVAL && saved != ENOTSUP) {
    SetError(err, "cannot sync directory " + dir, saved);
    return false;
  }
  return true;
}

// A run of decimal digits at the start of `text`, taken off it; false when there is none.
bool TakeNumber(std::string_view* text, unsigned long long* value) {
  size_t digits = 0;
  *value = 0;
  while (digits < text->size() && (*text)[digits] >= '0' && (*text)[digits] <= '9') {
    if (*value > 0xFFFFFFFFULL) return false;
    *value = *value * 10 + static_cast<unsigned>((*text)[digits] - '0');
    ++digits;
  }
  text->remove_prefix(digits);
  return digits > 0;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode,
                         std::string* err) {
  AtomicFileWriter writer;
  if (!writer.Open(path, mode, err)) return false;
  writer.Write(bytes);
  return writer.Commit(err);
}

bool AtomicFileWriter::Open(const std::string& path, mode_t mode, std::string* err) {
  Abort();
  std::string dir, name;
  if (!SplitPath(path, &dir, &name)) {
    if (err) *err = "not a file path: " + path;
    return false;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (OpenTemp(path, dir, TempName(dir, name), mode, err)) return true;
    if (errno != EEXIST) break;
  }
  return false;
}

bool AtomicFileWriter::OpenWithTemp(const std::string& path, const std::string& tempPath,
                                    mode_t mode, std::string* err) {
  Abort();
  std::string dir, name;
  if (!SplitPath(path, &dir, &name)) {
    if (err) *err = "not a file path: " + path;
    return false;
  }
  // unlink() takes away a link itself, never what it points to.
  if (unlink(tempPath.c_str()) != 0 && errno != ENOENT) {
    SetError(err, "cannot remove " + tempPath, errno);
    return false;
  }
  return OpenTemp(path, dir, tempPath, mode, err);
}

bool AtomicFileWriter::OpenTemp(const std::string& path, const std::string& dir,
                                const std::string& temp, mode_t mode, std::string* err) {
  fd_ = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd_ < 0) {
    int saved = errno;
    SetError(err, "cannot create temporary file " + temp, saved);
    errno = saved;  // the caller tells a name already taken from a real failure
    return false;
  }
  path_ = path;
  dir_ = dir;
  temp_ = temp;
  buffer_.clear();
  error_.clear();
  return true;
}

bool AtomicFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0 || !error_.empty()) return false;
  // Small pieces are gathered so that a file of many short records costs few system calls.
  if (buffer_.size() + bytes.size() > kWriteBufferBytes && !Flush()) return false;
  if (bytes.size() < kWriteBufferBytes) {
    buffer_ += bytes;
    return true;
  }
  if (WriteAll(fd_, bytes)) return true;
  SetError(&error_, "cannot write " + temp_, errno);
  return false;
}

bool AtomicFileWriter::Flush() {
  if (fd_ < 0 || !error_.empty()) return false;
  bool ok = WriteAll(fd_, buffer_);
  if (!ok) SetError(&error_, "cannot write " + temp_, errno);
  buffer_.clear();
  return ok;
}

bool AtomicFileWriter::Commit(std::string* err) {
  if (fd_ < 0) {
    if (err) *err = "no replacement was started";
    return false;
  }
  auto fail = [&](const std::string& what, int errnum) {
    SetError(err, what, errnum);
    Abort();
    return false;
  };
  if (!Flush()) {
    if (err) *err = error_;
    Abort();
    return false;
  }
  if (fsync(fd_) != 0) return fail("cannot sync " + temp_, errno);
  int rc = close(fd_);
  fd_ = -1;
  if (rc != 0) return fail("cannot close " + temp_, errno);
  if (rename(temp_.c_str(), path_.c_str()) != 0) return fail("cannot replace " + path_, errno);
  temp_.clear();
  return SyncDirectory(dir_, err);
}

void AtomicFileWriter::Abort() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  buffer_.clear();
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

bool IsReplacementTempName(std::string_view name, pid_t* writer) {
  size_t marker = name.rfind(kTempMarker);
  // "." + a name of at least one character + the marker.
  if (name.size() < 2 || name[0] != '.' || marker == std::string_view::npos || marker < 2) {
    return false;
  }
  std::string_view rest = name.substr(marker + std::strlen(kTempMarker));
  unsigned long long pid = 0, counter = 0, random = 0;
  if (!TakeNumber(&rest, &pid) || rest.empty() || rest[0] != '-') return false;
  rest.remove_prefix(1);
  if (!TakeNumber(&rest, &counter) || rest.empty() || rest[0] != '-') return false;
  rest.remove_prefix(1);
  if (!TakeNumber(&rest, &random) || !rest.empty()) return false;
  if (pid == 0 || pid > 0x7FFFFFFFULL) return false;
  if (writer) *writer = static_cast<pid_t>(pid);
  return true;
}

int OpenPlainFile(const std::string& path, int flags, mode_t mode) {
  // O_NONBLOCK keeps a named pipe planted at `path` from stalling the open; it is cleared again
  // once the file is known to be a regular one.
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  const int status = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fcntl(fd, F_GETFL) : -1;
  if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

int OpenForAppend(const std::string& path, mode_t mode) {
  return OpenPlainFile(path, O_WRONLY | O_CREAT | O_APPEND, mode);
}

bool AppendToFile(const std::string& path, std::string_view bytes, mode_t mode, std::string* err) {
  int fd = OpenForAppend(path, mode);
  if (fd < 0) {
    SetError(err, "cannot open " + path + " for appending", errno);
    return false;
  }
  off_t end = lseek(fd, 0, SEEK_END);
  bool ok = WriteAll(fd, bytes);
  int saved = errno;
  if (!ok) {
    // Half a record would spoil every record after it: take it back.
    if (end >= 0 && ftruncate(fd, end) != 0) {
      // Nothing more can be done.
    }
    SetError(err, "cannot append to " + path, saved);
  }
  if (close(fd) != 0 && ok) {
    SetError(err, "cannot close " + path, errno);
    ok = false;
  }
  return ok;
}

bool ReadFileLimited(const std::string& path, size_t maxBytes, std::string* out) {
  out->clear();
  // O_NONBLOCK keeps a named pipe planted at `path` from stalling the open; such a file is
  // refused below in any case.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  return ReadOpenedFileLimited(fd, maxBytes, out);
}

DataFileRead ReadDataFile(const std::string& path, size_t maxBytes, std::string* out) {
  out->clear();
  int fd = OpenPlainFile(path, O_RDONLY | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return DataFileRead::kMissing;
    return errno == ELOOP || errno == EINVAL ? DataFileRead::kNotPlain : DataFileRead::kFailed;
  }
  return ReadOpenedFileLimited(fd, maxBytes, out) ? DataFileRead::kRead : DataFileRead::kFailed;
}

bool ReadOpenedFileLimited(int fd, size_t maxBytes, std::string* out) {
  out->clear();
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  try {
    out->reserve(std::min(static_cast<size_t>(st.st_size), maxBytes));
    char buffer[65536];
    while (out->size() < maxBytes) {
      ssize_t n = read(fd, buffer, std::min(sizeof buffer, maxBytes - out->size()));
      if (n < 0) {
        if (errno == EINTR) continue;
        close(fd);
        out->clear();
        return false;
      }
      if (n == 0) break;
      out->append(buffer, static_cast<size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    close(fd);
    std::string().swap(*out);
    return false;
  }
  close(fd);
  return true;
}

ssize_t ReadAllAt(int fd, char* into, size_t size, off_t at) {
  size_t done = 0;
  while (done < size) {
    ssize_t got = pread(fd, into + done, size - done, at + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

bool WriteAllAt(int fd, const char* bytes, size_t size, off_t at) {
  size_t done = 0;
  while (done < size) {
    ssize_t wrote = pwrite(fd, bytes + done, size - done, at + static_cast<off_t>(done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}
