// A fixture for tests of windows and controls: the headless display is the back end, a window
// records every message it handles, input goes to the window as the display would send it, and
// every wait is bounded.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/app/Message.h"
#include "platform/display/Backend.h"
#include "platform/display/Input.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/interface/Window.h"
#include "platform/kernel/Activity.h"

namespace testing_support {

constexpr int64_t kSettleLimit = 10'000'000;

class RecordingWindow : public BWindow {
 public:
  explicit RecordingWindow(const char* title, uint32_t flags = 0)
      : BWindow(BRect(20, 20, 420, 320), title, B_TITLED_WINDOW, flags) {}

  void MessageReceived(BMessage* message) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      messages_.push_back(*message);
    }
    if (onMessage) onMessage(message);
    BWindow::MessageReceived(message);
  }
  bool QuitRequested() override {
    ++quitAsked;
    return mayClose.load();
  }

  std::vector<BMessage> Messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }

  // Called in the window's thread for every message; set it before Show.
  std::function<void(BMessage*)> onMessage;
  std::atomic<bool> mayClose{true};
  std::atomic<int> quitAsked{0};

 private:
  std::mutex mutex_;
  std::vector<BMessage> messages_;
};

class HeadlessWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display::SetBackend(&display_);
    window_ = new RecordingWindow("Test window");
    windowId_ = window_->WindowId();
  }
  void TearDown() override {
    if (WindowAlive()) {
      EXPECT_TRUE(BLooper::QuitAndWait(windowId_, kSettleLimit));
    }
    EXPECT_TRUE(platform::WaitUntilIdle(kSettleLimit));
    display::SetBackend(nullptr);
  }

  // Shows the window and waits until it has settled.
  void Show() {
    window_->Show();
    ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  }

  bool WindowAlive() {
    auto lock = BLooper::LockRegistry();
    return BLooper::LooperForId(windowId_) != nullptr;
  }

  // Hands the window an input event as the display does, and waits until it is handled.
  bool Deliver(display::InputEvent event) {
    if (!display::DeliverInput(windowId_, std::move(event))) return false;
    return platform::WaitUntilIdle(kSettleLimit);
  }
  bool Deliver(display::InputEvent::Type type, const BView* view, int32_t value = 0) {
    display::InputEvent event;
    event.type = type;
    event.controlId = view ? view->ViewId() : 0;
    event.value = value;
    return Deliver(std::move(event));
  }

  // Types a key into the window's focused view as the display does, and waits until handled.
  bool Press(char key) {
    display::InputEvent event;
    event.type = display::InputEvent::Type::kKey;
    event.key = key;
    return Deliver(std::move(event));
  }

  std::shared_ptr<const display::WindowState> Picture() { return display_.Window(windowId_); }

  // The view's state in the window's latest picture (null when it is not there).
  const display::ControlState* Shown(const BView* view) {
    picture_ = Picture();
    if (!picture_ || !picture_->root) return nullptr;
    return display::FindControl(*picture_->root, view->ViewId());
  }

  std::vector<BMessage> MessagesWith(uint32_t what) {
    std::vector<BMessage> found;
    for (const BMessage& message : window_->Messages()) {
      if (message.what == what) found.push_back(message);
    }
    return found;
  }

  display::HeadlessDisplay display_;
  RecordingWindow* window_ = nullptr;
  uint64_t windowId_ = 0;
  std::shared_ptr<const display::WindowState> picture_;  // keeps Shown()'s answer alive
};

}  // namespace testing_support
