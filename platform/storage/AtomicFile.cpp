#include "platform/storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

// How the atomic write works: the new content is written to "<dir>/.<name>.tmp-<pid>-<n>-<r>",
// created with O_EXCL so that no other file (or symbolic link planted there) is ever reused,
// then fsync'ed and renamed over the target. rename() within one directory is atomic, so
// readers and a crash see the old file or the new one. Syncing the directory afterwards makes
// the rename itself durable.

namespace {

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
  return base + "." + name + ".tmp-" + std::to_string(getpid()) + "-" +
         std::to_string(counter.fetch_add(1)) + "-" + std::to_string(rng() % 1000000u);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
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

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode,
                         std::string* err) {
  std::string dir, name;
  if (!SplitPath(path, &dir, &name)) {
    if (err) *err = "not a file path: " + path;
    return false;
  }

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TempName(dir, name);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    SetError(err, "cannot create temporary file in " + dir, errno);
    return false;
  }

  auto fail = [&](const std::string& what, int errnum) {
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    SetError(err, what, errnum);
    return false;
  };

  if (!WriteAll(fd, bytes)) return fail("cannot write " + temp, errno);
  if (fsync(fd) != 0) return fail("cannot sync " + temp, errno);
  int rc = close(fd);
  fd = -1;
  if (rc != 0) return fail("cannot close " + temp, errno);
  if (rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace " + path, errno);
  return SyncDirectory(dir, err);
}

bool ReadFileLimited(const std::string& path, size_t maxBytes, std::string* out) {
  out->clear();
  // O_NONBLOCK keeps a named pipe planted at `path` from stalling the open; such a file is
  // refused below in any case.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  char buffer[8192];
  while (out->size() < maxBytes) {
    size_t want = std::min(sizeof buffer, maxBytes - out->size());
    ssize_t n = read(fd, buffer, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      out->clear();
      return false;
    }
    if (n == 0) break;
    out->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}
