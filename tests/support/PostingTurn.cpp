/*
 * Serialises posting tests across processes with an exclusive lock on a file that also holds the
 * second in which the last turn ended.
 */
#include "tests/support/PostingTurn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr char kLockPath[] = "/tmp/orvik-tests-posting.lock";
constexpr auto kTurnLimit = 300s;

}  // namespace

PostingTurn::PostingTurn() {
  fd_ = open(kLockPath, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd_ < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + kTurnLimit;
  while (flock(fd_, LOCK_EX | LOCK_NB) != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  char text[32] = "";
  ssize_t got = pread(fd_, text, sizeof text - 1, 0);
  const long long ended = got > 0 ? std::atoll(text) : 0;
  // If the last turn ended in second 1000, this waits until the clock shows 1001. An empty file
  // gives 0 and no wait, and 150 rounds of 20 ms cap it at about 3 seconds.
  for (int i = 0; i < 150 && static_cast<long long>(std::time(nullptr)) <= ended; ++i) {
    std::this_thread::sleep_for(20ms);
  }
}

PostingTurn::~PostingTurn() {
  if (fd_ < 0) return;
  const std::string now = std::to_string(static_cast<long long>(std::time(nullptr))) + "\n";
  if (ftruncate(fd_, 0) == 0 && pwrite(fd_, now.data(), now.size(), 0) < 0) {
    // A turn that could not be written down only risks a refusal the test reports.
  }
  // Unlocked only after the time is written, so the next holder reads this turn's end.
  flock(fd_, LOCK_UN);
  close(fd_);
}
