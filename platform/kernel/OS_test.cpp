/*
 * Exercises the thread functions from the outside: starting, waiting, suspending, looking up by
 * name, and the hooks run at a thread's end. Thread functions receive their shared state through
 * the data pointer, and gates hold them at known points so that most checks do not depend on
 * timing. That state lives on the test's stack, so a test waits for its thread before returning.
 * The last test runs in a child process because it has to exit.
 */
#include "platform/kernel/OS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/kernel/ThreadEnd.h"
#include "tests/support/Gate.h"

namespace {

// The flag shows that the function ran, and 42 is a value that no status code or default exit
// value could be mistaken for.
int32_t SetFlagAndReturn42(void* data) {
  static_cast<std::atomic<bool>*>(data)->store(true);
  return 42;
}

TEST(ThreadTest, SpawnedThreadRunsOnlyAfterResume) {
  std::atomic<bool> ran{false};
  thread_id thread = spawn_thread(SetFlagAndReturn42, "spawned", B_NORMAL_PRIORITY, &ran);
  ASSERT_GT(thread, 0);
  // Gives a thread that was wrongly started at spawn time to set the flag before it is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(ran.load());
  status_t exitValue = 0;
  // Waiting for a thread that was not resumed fails at once instead of blocking until someone
  // starts it.
  EXPECT_EQ(wait_for_thread(thread, &exitValue), B_BAD_THREAD_STATE);

  ASSERT_EQ(resume_thread(thread), B_OK);
  ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
  EXPECT_TRUE(ran.load());
  EXPECT_EQ(exitValue, 42);
}

TEST(ThreadTest, SpawnWithoutFunctionFails) {
  EXPECT_EQ(spawn_thread(nullptr, "none", B_NORMAL_PRIORITY, nullptr), B_BAD_VALUE);
}

// A worker that ends before its waiter arrives must still hand over its value.
TEST(ThreadTest, WaitForThreadGetsExitValueOfThreadThatHasAlreadyEnded) {
  std::atomic<bool> ran{false};
  thread_id thread = spawn_thread(SetFlagAndReturn42, "quick", B_LOW_PRIORITY, &ran);
  ASSERT_EQ(resume_thread(thread), B_OK);
  // Polls by name, since waiting for the thread would already take its exit value. The name
  // disappears in the same locked step that stores the value, so the value is there once the loop
  // sees the thread gone. The limit is 1000 rounds of 5 ms, about 5 seconds.
  for (int i = 0; i < 1000 && find_thread("quick") == thread; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_NE(find_thread("quick"), thread) << "the thread did not end";
  status_t exitValue = 0;
  ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
  EXPECT_EQ(exitValue, 42);
  // Its value is handed over once.
  EXPECT_EQ(wait_for_thread(thread, &exitValue), B_BAD_THREAD_ID);
}

TEST(ThreadTest, WaitForThreadWaitsForARunningThread) {
  Gate gate;
  thread_id thread =
      spawn_thread([](void* data) -> int32_t { return static_cast<Gate*>(data)->Wait() ? 7 : -1; },
                   "gated", B_NORMAL_PRIORITY, &gate);
  ASSERT_EQ(resume_thread(thread), B_OK);
  // Opens the gate from another thread after 20 ms, so that wait_for_thread is normally already
  // blocked by then. The result is 7 in either order, or -1 if the gate was not opened in time.
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.Open();
  });
  status_t exitValue = 0;
  EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
  EXPECT_EQ(exitValue, 7);
  opener.join();
}

TEST(ThreadTest, FinishedOrUnknownThreadsAreBadThreadIds) {
  std::atomic<bool> ran{false};
  thread_id thread = spawn_thread(SetFlagAndReturn42, "finished", B_NORMAL_PRIORITY, &ran);
  ASSERT_EQ(resume_thread(thread), B_OK);
  // A null exitValue is allowed; the stored value is still used up, as the later calls with this
  // id rely on the thread being unknown.
  ASSERT_EQ(wait_for_thread(thread, nullptr), B_OK);
  EXPECT_EQ(suspend_thread(thread), B_BAD_THREAD_ID);
  EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_ID);
  EXPECT_EQ(suspend_thread(999'999), B_BAD_THREAD_ID);
  EXPECT_EQ(wait_for_thread(999'999, nullptr), B_BAD_THREAD_ID);
}

// reachSnooze holds the thread back until the suspend request is in place; pastSnooze tells
// whether it got beyond its snooze.
struct SuspendProbe {
  Gate reachSnooze;
  std::atomic<bool> pastSnooze{false};
};

// Suspension takes effect at the thread's next snooze and lasts until resume_thread.
TEST(ThreadTest, SuspendedThreadPausesAtSnoozeUntilResumed) {
  SuspendProbe probe;
  thread_id thread = spawn_thread(
      [](void* data) -> int32_t {
        auto* probe = static_cast<SuspendProbe*>(data);
        if (!probe->reachSnooze.Wait()) return -1;
        snooze(1000);
        probe->pastSnooze = true;
        return 0;
      },
      "sleeper", B_NORMAL_PRIORITY, &probe);
  ASSERT_EQ(resume_thread(thread), B_OK);
  // resume_thread marks the record kRunning before it returns, so the request is kept even if the
  // new thread has not executed anything yet.
  ASSERT_EQ(suspend_thread(thread), B_OK);
  probe.reachSnooze.Open();
  // The snooze itself lasts 1 ms, so after 60 ms only the suspension can still be holding the
  // thread.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_FALSE(probe.pastSnooze.load()) << "the thread went on while suspended";

  ASSERT_EQ(resume_thread(thread), B_OK);
  status_t exitValue = -1;
  ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
  EXPECT_EQ(exitValue, 0);
  EXPECT_TRUE(probe.pastSnooze.load());
}

TEST(ThreadTest, FindThreadNamesTheCallerAndThreadsByName) {
  EXPECT_EQ(find_thread(nullptr), 0);  // not a spawned thread
  struct Seen {
    Gate done;
    std::atomic<thread_id> self{-1};
  } seen;
  thread_id thread = spawn_thread(
      [](void* data) -> int32_t {
        auto* seen = static_cast<Seen*>(data);
        seen->self = find_thread(nullptr);
        return seen->done.Wait() ? 0 : -1;
      },
      "named worker", B_NORMAL_PRIORITY, &seen);
  ASSERT_EQ(resume_thread(thread), B_OK);
  // The closed gate keeps the thread from ending, so its name is certain to be in the table here.
  EXPECT_EQ(find_thread("named worker"), thread);
  seen.done.Open();
  ASSERT_EQ(wait_for_thread(thread, nullptr), B_OK);
  // Read after the wait, when the thread has surely stored its id.
  EXPECT_EQ(seen.self.load(), thread);
  EXPECT_EQ(find_thread("named worker"), B_BAD_THREAD_ID);
}

// What a library keeps per thread is let go on the thread itself, before anyone waiting for the
// thread learns that it has ended.
std::mutex gEndedMutex;
// Filled by the hook on the ending threads, so it is accessed under gEndedMutex.
std::vector<std::thread::id> gEndedThreads;

void RecordEndingThread() {
  std::lock_guard<std::mutex> lock(gEndedMutex);
  gEndedThreads.push_back(std::this_thread::get_id());
}

int32_t RecordOwnThread(void* data) {
  *static_cast<std::thread::id*>(data) = std::this_thread::get_id();
  return 0;
}

TEST(ThreadTest, ThreadEndHooksRunOnTheEndingThreadBeforeItsWaiterReturns) {
  platform::RunAtThreadEnd(RecordEndingThread);
  // Registering the same function again must not make it run twice: the list compared below may
  // hold the worker's id only once.
  platform::RunAtThreadEnd(RecordEndingThread);  // once is enough
  std::thread::id worker;
  thread_id thread = spawn_thread(RecordOwnThread, "ending", B_NORMAL_PRIORITY, &worker);
  ASSERT_EQ(resume_thread(thread), B_OK);
  ASSERT_EQ(wait_for_thread(thread, nullptr), B_OK);
  std::lock_guard<std::mutex> lock(gEndedMutex);
  // The comparison covers three things: the hook ran once, it ran on the worker itself, and it had
  // run before wait_for_thread returned.
  EXPECT_EQ(gEndedThreads, std::vector<std::thread::id>{worker});
}

// A thread that ends as the process exits runs its hooks whole before the clean-up that a library
// added at exit before them (OpenSSL frees what its per-thread clean-up locks): the child process
// exits 0 only then.
std::atomic<bool> gSlowHookStarted{false};
std::atomic<bool> gSlowHookDone{false};

// The 200 ms between the two flags leave time for the process to begin exiting while the hook is
// still running.
void SlowHook() {
  gSlowHookStarted = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  gSlowHookDone = true;
}

// Stands in for a library's exit handler. If a hook has started but not finished, _Exit ends the
// process at once with status 3, which the test sees as a failure.
void LibraryCleanup() {
  if (gSlowHookStarted && !gSlowHookDone) std::_Exit(3);
}

int32_t EndAtOnce(void*) { return 0; }

TEST(ThreadEndDeathTest, AThreadEndingAsTheProcessExitsFinishesItsHooksFirst) {
  // The threadsafe style runs the test binary afresh for the child instead of continuing from a
  // fork of a process that may have other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit(LibraryCleanup);
        platform::RunAtThreadEnd(SlowHook);
        thread_id thread = spawn_thread(EndAtOnce, "ending", B_NORMAL_PRIORITY, nullptr);
        resume_thread(thread);
        for (int waited = 0; !gSlowHookStarted && waited < 5000; ++waited) {
          // Exits only once the hook is under way, or after about 5 seconds without it, which
          // gives status 4. LibraryCleanup is registered first, and exit handlers run in reverse
          // order, so it comes after handlers registered later.
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::exit(gSlowHookStarted ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
