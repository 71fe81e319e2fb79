/*
 * Runs an application on a second thread and checks how it quits, with a headless display as the
 * backend. ReadyToRun opens a window that first refuses and later agrees to close. Flags and
 * thread ids cross between the threads as atomics, and each step is followed by a wait before its
 * results are checked.
 */
#include "platform/app/Application.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/app/AppDefs.h"
#include "platform/app/Messenger.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/interface/Window.h"
#include "platform/kernel/Activity.h"

namespace {

constexpr int64_t kSettleLimit = 10'000'000;

// A window that takes its time to close, as one that writes a file on its way out might.
class SlowClosingWindow : public BWindow {
 public:
  SlowClosingWindow(const char* title, std::atomic<bool>* mayClose,
                    std::atomic<std::thread::id>* askedIn)
      : BWindow(BRect(0, 0, 100, 100), title, B_TITLED_WINDOW, 0),
        mayClose_(mayClose),
        askedIn_(askedIn) {}
  bool QuitRequested() override {
    *askedIn_ = std::this_thread::get_id();
    return mayClose_->load();
  }

 protected:
  void LoopEnded() override {
    // The delay keeps the window on its way out for at least 50 ms after it agreed, so a Run that
    // returned without waiting for its windows would be caught by the final checks.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    BWindow::LoopEnded();
  }

 private:
  std::atomic<bool>* mayClose_;
  std::atomic<std::thread::id>* askedIn_;
};

class TestApp : public BApplication {
 public:
  TestApp() : BApplication("application/x-vnd.test") {}
  void ReadyToRun() override {
    readyIn = std::this_thread::get_id();
    window = new SlowClosingWindow("Slow", &mayClose, &askedIn);
    window->Show();
  }
  std::atomic<std::thread::id> readyIn{};
  std::atomic<std::thread::id> askedIn{};
  std::atomic<bool> mayClose{false};
  SlowClosingWindow* window = nullptr;
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { display::SetBackend(&display_); }
  // Cleared here because display_ is destroyed with the fixture, after TearDown.
  void TearDown() override { display::SetBackend(nullptr); }
  display::HeadlessDisplay display_;
};

TEST_F(ApplicationTest, RunsOnTheCallingThreadAndAsksEveryWindowBeforeQuitting) {
  TestApp app;
  BMessenger messenger(&app);
  auto running = std::async(std::launch::async, [&app] {
    app.Run();
    return std::this_thread::get_id();
  });
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  ASSERT_NE(display_.FindWindow("Slow"), nullptr);

  // A window that refuses keeps the application running; it is asked in its own thread.
  ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  // A wait of zero only polls: timeout means Run has not returned.
  EXPECT_EQ(running.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  EXPECT_NE(app.askedIn.load(), std::thread::id());
  EXPECT_NE(app.askedIn.load(), app.readyIn.load());

  // Once it agrees, the application ends, and only after its window has gone.
  app.mayClose = true;
  // Sent after mayClose is set, or the window could still read false and refuse again.
  ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
  ASSERT_EQ(running.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(running.get(), app.readyIn.load()) << "ReadyToRun ran outside the Run thread";
  EXPECT_TRUE(display_.Windows().empty()) << "a window was still closing after Run returned";
  EXPECT_TRUE(BApplication::Windows().empty());
}

}  // namespace
