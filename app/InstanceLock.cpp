#include "app/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace {

std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// kHeld when `fd` is locked as `operation` asks, kAlreadyRunning when another program holds a
// lock that conflicts, kUnavailable on any other failure (a file system without flock).
InstanceLock::Result Lock(int fd, int operation) {
  int result;
  do {
    result = flock(fd, operation | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return InstanceLock::Result::kHeld;
  return errno == EWOULDBLOCK ? InstanceLock::Result::kAlreadyRunning
                              : InstanceLock::Result::kUnavailable;
}

int OpenDirectory(const std::string& path) {
  return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

std::string AlreadyRunningText(const std::string& dataDir) {
  return "Orvik already runs on " + dataDir + "; this one exits.";
}

InstanceLock::~InstanceLock() { Release(); }

void InstanceLock::Release() {
  for (int* fd : {&dataFd_, &parentFd_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

InstanceLock::Result InstanceLock::Take(const std::string& dataDir) {
  Release();
  if (dataDir.empty()) return Result::kUnavailable;
  parentFd_ = OpenDirectory(ParentOf(dataDir));
  dataFd_ = OpenDirectory(dataDir);
  Result result = Result::kUnavailable;
  if (dataFd_ >= 0) {
    result = Lock(dataFd_, LOCK_EX);
    // A program that started before the data directory existed holds its parent.
    if (result == Result::kHeld && parentFd_ >= 0) {
      Result parent = Lock(parentFd_, LOCK_SH);
      if (parent == Result::kAlreadyRunning) result = parent;
    }
  } else if (parentFd_ >= 0) {
    result = Lock(parentFd_, LOCK_EX);
  }
  if (result != Result::kHeld) Release();
  return result;
}
