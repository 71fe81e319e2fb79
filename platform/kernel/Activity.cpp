/*
 * Keeps one process-wide count of activities under a mutex and wakes waiters when it falls to
 * zero. Whether the calling thread is counted is a separate per-thread flag: setting it does not
 * change the count, so callers must pair it with BeginActivity and EndActivity themselves.
 */
#include "platform/kernel/Activity.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {
namespace {

// Never destroyed: threads may still be ending their work while the process exits.
std::mutex& gMutex = *new std::mutex;
std::condition_variable& gIdle = *new std::condition_variable;
int64_t gCount = 0;
thread_local bool tActive = false;

}  // namespace

void BeginActivity() {
  std::lock_guard<std::mutex> lock(gMutex);
  ++gCount;
}

void EndActivity() {
  std::lock_guard<std::mutex> lock(gMutex);
  if (--gCount <= 0) {
    // An unmatched end leaves the count at zero; below zero, the test for exactly 0 in
    // WaitUntilIdle would not hold.
    gCount = 0;
    gIdle.notify_all();
  }
}

bool WaitUntilIdle(int64_t timeoutMicros) {
  std::unique_lock<std::mutex> lock(gMutex);
  // The predicate is checked before sleeping, so an idle program returns true at once.
  return gIdle.wait_for(lock, std::chrono::microseconds(timeoutMicros), [] { return gCount == 0; });
}

void SetThreadActive(bool active) { tActive = active; }
bool ThreadIsActive() { return tActive; }

int64_t ActivityCount() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gCount;
}

}  // namespace platform
