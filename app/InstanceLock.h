// One Orvik per data directory: two programs updating one group file at once tear or double its
// records, so a second start on the same data directory is refused.
//
// How the lock works: the lock is an flock on the data directory itself (opened as a directory),
// so that taking it writes nothing; a start with no data directory leaves none behind. While
// the data directory does not exist yet, a program starting then holds an exclusive lock on the
// directory that holds it (the home directory) instead, for its whole run, and every program that
// finds the data directory takes a shared lock there beside its own: whichever starts first, the
// second is refused, also when the first made the data directory after it had started. The locks
// go with the process (they are never inherited by the programs Orvik starts). A Unix socket in
// the data directory can later let a second start reach the running one.
#pragma once

#include <string>

// The message a refused start prints (after "orvik: ") for the data directory `dataDir`.
std::string AlreadyRunningText(const std::string& dataDir);

class InstanceLock {
 public:
  enum class Result {
    kHeld,            // this program is the only one on the data directory
    kAlreadyRunning,  // another Orvik holds it: this one must not start
    kUnavailable,     // the lock cannot be had (no home directory, a file system without locks):
                      // the program runs without it
  };

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock for the data directory `dataDir` (a path whose parent is the directory that
  // holds it). A data directory that is a link is locked at its target. Held until Release or
  // destruction.
  Result Take(const std::string& dataDir);
  void Release();

 private:
  int parentFd_ = -1;
  int dataFd_ = -1;
};
