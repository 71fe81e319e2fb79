// The state of a session's jobs: the lockout that keeps network jobs one at a time, how many
// jobs run, whether the start-up job is connecting and whether closing waits for the jobs.
#pragma once

#include <atomic>

#include "platform/kernel/OS.h"

struct JobRunner {
  std::atomic<bool> Lockout{false};
  std::atomic<int> RunningJobs{0};
  std::atomic<bool> QuitWhenJobsEnd{false};
  std::atomic<bool> Connecting{false};
  // The last worker started.
  std::atomic<thread_id> WorkerThread{-1};
};
