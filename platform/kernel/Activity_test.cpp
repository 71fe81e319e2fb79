/*
 * Checks what counts as work in hand, using loopers and worker threads whose progress the tests
 * control. A message chain and a running worker must hold WaitUntilIdle back, while a thread that
 * is not yet resumed or is blocked in an alert must not. Gates and queued alert answers decide
 * when a blocked thread may go on.
 */
#include "platform/kernel/Activity.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/app/AppDefs.h"
#include "platform/app/Looper.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/interface/Alert.h"
#include "platform/kernel/OS.h"
#include "tests/support/Gate.h"

namespace {

// In microseconds, so 10 seconds. It is an upper bound for a stuck test; the waits return as soon
// as the program is idle.
constexpr int64_t kSettleLimit = 10'000'000;
constexpr uint32_t kStep = FourCharCode("step");

// Each message posts the next one until the chain is as long as asked: at no moment between
// two links is the queue empty and the looper idle, so a wait must see the whole chain.
class ChainLooper : public BLooper {
 public:
  explicit ChainLooper(int length) : BLooper("chain"), length_(length) {}
  void MessageReceived(BMessage* message) override {
    if (message->what != kStep) return BLooper::MessageReceived(message);
    snooze(1000);
    // The next message is posted before this handler returns, so the queue is filled while the
    // looper is still busy. With length_ 20, the test posts the first message and the handler the
    // other 19; at the twentieth, 20 < 20 is false and the chain ends.
    if (++handled_ < length_) PostMessage(kStep);
  }
  std::atomic<int> handled_{0};

 private:
  int length_;
};

TEST(ActivityTest, WaitUntilIdleReturnsAfterAChainOfPostedMessages) {
  auto* looper = new ChainLooper(20);
  looper->Run();
  ASSERT_EQ(looper->PostMessage(kStep), B_OK);
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  EXPECT_EQ(looper->handled_.load(), 20);
  ASSERT_TRUE(BLooper::QuitAndWait(looper->LooperId(), kSettleLimit));
}

TEST(ActivityTest, RunningWorkerThreadIsBusyUntilItEnds) {
  Gate gate;
  thread_id worker =
      spawn_thread([](void* data) -> int32_t { return static_cast<Gate*>(data)->Wait() ? 0 : -1; },
                   "busy", B_NORMAL_PRIORITY, &gate);
  // spawn_thread only records the thread; its activity begins in resume_thread.
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit)) << "a worker not yet resumed is no work";
  ASSERT_EQ(resume_thread(worker), B_OK);
  // Here running out of time is the expected result: the closed gate holds the worker for the
  // whole 50 ms.
  EXPECT_FALSE(platform::WaitUntilIdle(50'000));
  gate.Open();
  EXPECT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  status_t exitValue = -1;
  ASSERT_EQ(wait_for_thread(worker, &exitValue), B_OK);
  EXPECT_EQ(exitValue, 0);
}

class AlertIdleTest : public ::testing::Test {
 protected:
  void SetUp() override { display::SetBackend(&display_); }
  // The backend is unset before display_ is destroyed with the fixture.
  void TearDown() override { display::SetBackend(nullptr); }
  display::HeadlessDisplay display_;
};

// A worker waiting for the user is not work in hand; once answered it is busy again.
TEST_F(AlertIdleTest, WorkerBlockedInAlertGoCountsAsIdle) {
  thread_id worker = spawn_thread(
      [](void*) -> int32_t { return (new BAlert("Question", "Keep going?", "No", "Yes"))->Go(); },
      "asker", B_NORMAL_PRIORITY, nullptr);
  ASSERT_EQ(resume_thread(worker), B_OK);
  // The activity begins inside resume_thread, before the worker runs, so this wait cannot succeed
  // early. Once it returns, the worker has reached the alert and the pending count can be checked.
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  ASSERT_EQ(display_.PendingAlertCount(), 1);
  ASSERT_TRUE(display_.QueueAlertAnswer("Yes"));
  status_t answer = -1;
  ASSERT_EQ(wait_for_thread(worker, &answer), B_OK);
  // Go returns the index of the chosen button: "No" is 0 and "Yes" is 1. The worker passes it on
  // as its exit value.
  EXPECT_EQ(answer, 1);
  // A finishing thread wakes its waiters before it ends its activity, so the count may still be
  // above zero just after wait_for_thread.
  EXPECT_TRUE(platform::WaitUntilIdle(kSettleLimit));
}

TEST_F(AlertIdleTest, LooperBlockedInAlertGoCountsAsIdle) {
  std::atomic<int32_t> answer{-1};
  auto* looper = new BLooper("asking looper");
  looper->Run();
  ASSERT_EQ(looper->PostTask(
                [&answer] { answer = (new BAlert("Question", "Really?", "Cancel", "OK"))->Go(); }),
            B_OK);
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  ASSERT_EQ(display_.PendingAlertCount(), 1);
  EXPECT_EQ(answer.load(), -1);
  ASSERT_TRUE(display_.QueueAlertAnswer("OK"));
  // A looper's task has no exit value to wait for, so idleness is the sign that the answer was
  // stored.
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  EXPECT_EQ(answer.load(), 1);
  ASSERT_TRUE(BLooper::QuitAndWait(looper->LooperId(), kSettleLimit));
}

}  // namespace
