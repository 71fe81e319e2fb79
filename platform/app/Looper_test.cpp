/*
 * Exercises a looper from the test's thread: message order, the recursive lock, the ways to quit,
 * and delivery to added handlers. The fixture starts one looper for each test and learns of its
 * deletion through gone_, which outlives it; TearDown ends a looper that is still there. Several
 * tests hold the looper's lock to stop it from handling messages while they set up a situation,
 * then release it and wait until idle before they look at the results.
 */
#include "platform/app/Looper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/app/AppDefs.h"
#include "platform/app/Messenger.h"
#include "platform/kernel/Activity.h"
#include "platform/kernel/ThreadEnd.h"

namespace {

// In microseconds, as QuitAndWait takes it: 10,000,000 is ten seconds.
constexpr int64_t kSettleLimit = 10'000'000;
constexpr uint32_t kNote = FourCharCode("note");
constexpr uint32_t kQuitNow = FourCharCode("quit");

struct Handled {
  uint32_t what = 0;
  // Stays -1 for a message without an "n" field, so it cannot be mistaken for a posted number,
  // which starts at 0.
  int32_t number = -1;
  std::thread::id thread;
  bool locked = false;
};

// Records every message it handles; tells the test when it has been deleted.
class RecordingLooper : public BLooper {
 public:
  explicit RecordingLooper(std::atomic<bool>* gone = nullptr, bool mayQuit = true)
      : BLooper("recording"), gone_(gone), mayQuit_(mayQuit) {}
  ~RecordingLooper() override {
    // Set before the base destructor runs, so the flag alone does not show that the looper's
    // thread has finished.
    if (gone_ != nullptr) *gone_ = true;
  }

  void MessageReceived(BMessage* message) override {
    // Seen reads the list from the test's thread without the looper's lock, so the list needs its
    // own mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    handled_.push_back(
        Handled{message->what, message->GetInt32("n", -1), std::this_thread::get_id(), IsLocked()});
    // In the looper's own thread Quit only marks the loop as ending, so the object and the mutex
    // held here survive until this method has returned.
    if (message->what == kQuitNow) Quit();
  }
  bool QuitRequested() override {
    ++quitAsked_;
    return mayQuit_;
  }

  std::vector<Handled> Seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return handled_;
  }
  std::atomic<int> quitAsked_{0};

 private:
  std::atomic<bool>* gone_;
  bool mayQuit_;
  std::mutex mutex_;
  std::vector<Handled> handled_;
};

class LooperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    looper_ = new RecordingLooper(&gone_);
    looper_->Run();
    // Kept apart from the pointer, which dangles once the looper has deleted itself; TearDown ends
    // the looper by number.
    looperId_ = looper_->LooperId();
  }
  void TearDown() override {
    if (!gone_) {
      EXPECT_TRUE(BLooper::QuitAndWait(looperId_, kSettleLimit));
    }
  }

  void PostNote(int32_t number) {
    BMessage message(kNote);
    message.AddInt32("n", number);
    ASSERT_EQ(looper_->PostMessage(&message), B_OK);
  }

  std::atomic<bool> gone_{false};
  RecordingLooper* looper_ = nullptr;
  uint64_t looperId_ = 0;
};

TEST_F(LooperTest, MessagesAreHandledInOrderInTheLoopersThreadWithTheLockHeld) {
  for (int32_t i = 0; i < 50; ++i) PostNote(i);
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  std::vector<Handled> seen = looper_->Seen();
  ASSERT_EQ(seen.size(), 50u);
  for (int32_t i = 0; i < 50; ++i) {
    EXPECT_EQ(seen[i].number, i);
    EXPECT_EQ(seen[i].thread, seen[0].thread);
    EXPECT_TRUE(seen[i].locked);
  }
  EXPECT_NE(seen[0].thread, std::this_thread::get_id());
}

TEST_F(LooperTest, LockFromAnotherThreadKeepsTheLooperFromHandlingAndIsRecursive) {
  ASSERT_TRUE(looper_->Lock());
  ASSERT_TRUE(looper_->Lock());
  EXPECT_TRUE(looper_->IsLocked());
  PostNote(1);
  // The message counts as work from the moment it is queued until it has been handled, and the
  // loop cannot handle it without the lock held here.
  EXPECT_FALSE(platform::WaitUntilIdle(50'000)) << "a queued message is work in hand";
  EXPECT_TRUE(looper_->Seen().empty());

  // Another thread cannot take the lock meanwhile.
  auto tryLock = std::async(std::launch::async, [this] {
    // Has to run in another thread, as the lock is recursive and its owner would get it at once.
    // The limit is 20 ms.
    status_t result = looper_->LockWithTimeout(20'000);
    if (result == B_OK) looper_->Unlock();
    return result;
  });
  EXPECT_EQ(tryLock.get(), B_TIMED_OUT);

  looper_->Unlock();
  EXPECT_TRUE(looper_->IsLocked()) << "one Unlock of two Locks keeps the lock";
  EXPECT_FALSE(platform::WaitUntilIdle(30'000));
  EXPECT_TRUE(looper_->Seen().empty());

  looper_->Unlock();
  EXPECT_FALSE(looper_->IsLocked());
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  EXPECT_EQ(looper_->Seen().size(), 1u);
}

TEST_F(LooperTest, UnlockByAThreadThatDoesNotHoldTheLockIsIgnored) {
  ASSERT_TRUE(looper_->Lock());
  // Unlock returns early because the calling thread is not the owner, leaving the lock count
  // alone. The join makes the check below come after the attempt.
  std::thread([this] { looper_->Unlock(); }).join();
  EXPECT_TRUE(looper_->IsLocked());
  auto tryLock =
      std::async(std::launch::async, [this] { return looper_->LockWithTimeout(20'000); });
  EXPECT_EQ(tryLock.get(), B_TIMED_OUT);
  looper_->Unlock();
}

TEST_F(LooperTest, PostedTaskRunsInTheLoopersThreadWithTheLockHeld) {
  // Its record supplies the looper's thread id, which the task's thread is compared with below.
  PostNote(0);
  std::promise<std::pair<std::thread::id, bool>> ran;
  ASSERT_EQ(looper_->PostTask([&] {
    ran.set_value({std::this_thread::get_id(), looper_->IsLocked()});
  }),
            B_OK);
  auto future = ran.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  auto [thread, locked] = future.get();
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  EXPECT_EQ(thread, looper_->Seen().at(0).thread);
  EXPECT_TRUE(locked);
}

TEST_F(LooperTest, QuitFromAnotherThreadWaitsUntilTheLooperIsGone) {
  BMessenger messenger(looper_);
  ASSERT_TRUE(messenger.IsValid());
  ASSERT_TRUE(looper_->Lock());
  // Quit gives up every level of the caller's lock, since the looper's thread needs it to finish.
  // No Unlock follows, as the looper has been deleted by then.
  looper_->Quit();
  EXPECT_TRUE(gone_.load());
  // A messenger to a looper that has gone fails cleanly.
  EXPECT_FALSE(messenger.IsValid());
  EXPECT_EQ(messenger.SendMessage(kNote), B_BAD_PORT_ID);
  EXPECT_TRUE(platform::WaitUntilIdle(kSettleLimit));
}

std::mutex gEndedMutex;
std::vector<std::thread::id> gEndedThreads;

void RecordEndingThread() {
  // The hook runs in the looper's thread while the test reads the list from its own.
  std::lock_guard<std::mutex> lock(gEndedMutex);
  gEndedThreads.push_back(std::this_thread::get_id());
}

// A looper's thread lets go of what libraries keep for it before its quitter is told it is gone.
TEST_F(LooperTest, ThreadEndHooksRunOnTheLoopersThreadBeforeQuitReturns) {
  platform::RunAtThreadEnd(RecordEndingThread);
  PostNote(1);
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  // Copied before Quit, after which the looper can no longer be asked.
  std::vector<Handled> seen = looper_->Seen();
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_TRUE(looper_->Lock());
  looper_->Quit();
  ASSERT_TRUE(gone_.load());
  std::lock_guard<std::mutex> lock(gEndedMutex);
  // Comparing whole lists also shows that the hook ran just once.
  EXPECT_EQ(gEndedThreads, std::vector<std::thread::id>{seen[0].thread});
}

TEST_F(LooperTest, QuitInTheLoopersThreadEndsAfterTheCurrentMessageAndDropsTheRest) {
  BMessenger messenger(looper_);
  ASSERT_TRUE(looper_->Lock());  // hold the looper while its queue fills
  PostNote(1);
  ASSERT_EQ(looper_->PostMessage(kQuitNow), B_OK);
  // Queued behind the quit message, so it is dropped when the loop ends. Three messages began
  // three pieces of work: the loop ends two, and draining the queue ends the third, without which
  // the wait below would time out.
  PostNote(2);
  looper_->Unlock();
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit)) << "dropped messages still count as work";
  EXPECT_TRUE(gone_.load());
  EXPECT_FALSE(messenger.IsValid());
}

TEST_F(LooperTest, QuitRequestedDecidesWhetherAQuitRequestEndsTheLooper) {
  std::atomic<bool> refuserGone{false};
  // Not the fixture's looper, so TearDown does not end it; the test must do so itself.
  auto* refuser = new RecordingLooper(&refuserGone, /*mayQuit=*/false);
  refuser->Run();
  ASSERT_EQ(refuser->PostMessage(B_QUIT_REQUESTED), B_OK);
  ASSERT_EQ(looper_->PostMessage(B_QUIT_REQUESTED), B_OK);
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  EXPECT_EQ(refuser->quitAsked_.load(), 1);
  EXPECT_FALSE(refuserGone.load());
  EXPECT_TRUE(gone_.load());
  // QuitAndWait does not call QuitRequested, so it ends even a looper that refuses.
  EXPECT_TRUE(BLooper::QuitAndWait(refuser->LooperId(), kSettleLimit));
  EXPECT_TRUE(refuserGone.load());
}

class NoteHandler : public BHandler {
 public:
  NoteHandler() : BHandler("notes") {}
  void MessageReceived(BMessage* message) override {
    if (message->what == kNote) ++notes;
  }
  std::atomic<int> notes{0};
};

TEST_F(LooperTest, MessengerReachesAHandlerOnlyWhileItBelongsToTheLooper) {
  // Destroyed before TearDown ends the looper, so it must be removed from the looper before the
  // test returns.
  NoteHandler handler;
  ASSERT_TRUE(looper_->Lock());
  looper_->AddHandler(&handler);
  looper_->Unlock();
  BMessenger toHandler(&handler);
  ASSERT_EQ(toHandler.SendMessage(kNote), B_OK);
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  EXPECT_EQ(handler.notes.load(), 1);
  EXPECT_TRUE(looper_->Seen().empty()) << "the looper itself got the handler's message";

  // A message already on its way to a handler that leaves must not reach it.
  ASSERT_TRUE(looper_->Lock());
  // Even if the loop has already taken this message from the queue, it waits for the lock before
  // checking whether the handler still belongs, and so sees the removal.
  ASSERT_EQ(toHandler.SendMessage(kNote), B_OK);
  ASSERT_TRUE(looper_->RemoveHandler(&handler));
  looper_->Unlock();
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  EXPECT_EQ(handler.notes.load(), 1);
}

}  // namespace
