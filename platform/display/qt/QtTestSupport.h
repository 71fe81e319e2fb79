// What the Qt display's tests share: one QApplication for the test program, made on the main
// thread at first use; the display installed as back end for each test; program windows that
// record the messages they get; and bounded waits that keep the GUI loop turning.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/app/AppDefs.h"
#include "platform/display/qt/QtDisplay.h"
#include "platform/display/qt/QtWindow.h"
#include "platform/interface/Window.h"

namespace qttest {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "platform_display_qt_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Turns the GUI loop until `done` holds or `limitMs` has passed; returns done().
inline bool PumpUntil(const std::function<bool()>& done, int limitMs = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

// Turns the GUI loop for a while (to let wrong things happen, if they would).
inline void PumpFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

struct Received {
  uint32_t what = 0;
  int32_t value = -1;               // "be:value"
  std::vector<int32_t> indexes;     // "index"
};

// A window that records every message it handles. `onMessage` runs in the window's thread.
class RecordingWindow : public BWindow {
 public:
  RecordingWindow(BRect frame, const char* title, window_type type = B_TITLED_WINDOW,
                  uint32_t flags = 0)
      : BWindow(frame, title, type, flags) {}

  void MessageReceived(BMessage* message) override {
    Received received;
    received.what = message->what;
    received.value = message->GetInt32("be:value", -1);
    int32_t index = 0;
    for (int32_t i = 0; message->FindInt32("index", i, &index) == B_OK; ++i) {
      received.indexes.push_back(index);
    }
    if (onMessage) onMessage(message);
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(std::move(received));
  }
  bool QuitRequested() override {
    ++quitAsked;
    return mayQuit.load();
  }

  std::vector<Received> Messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }
  int Count(uint32_t what) {
    std::lock_guard<std::mutex> lock(mutex_);
    int count = 0;
    for (const Received& received : messages_) count += received.what == what;
    return count;
  }

  std::function<void(BMessage*)> onMessage;
  std::atomic<bool> mayQuit{true};
  std::atomic<int> quitAsked{0};

 private:
  std::mutex mutex_;
  std::vector<Received> messages_;
};

class QtDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    display_ = std::make_unique<display::QtDisplay>();
    display::SetBackend(display_.get());
  }

  void TearDown() override {
    for (uint64_t id : windowIds_) BLooper::QuitAndWait(id, 10'000'000);
    PumpUntil([&] {
      for (uint64_t id : windowIds_) {
        if (display_->WindowWidget(id) != nullptr) return false;
      }
      return true;
    }, 5000);
    display::SetBackend(nullptr);
    display_.reset();
    QCoreApplication::processEvents();
  }

  // Shows the window and waits until its widget shows the first picture; null when it did not.
  display::QtWindow* Open(BWindow* window) {
    uint64_t id = window->WindowId();
    windowIds_.push_back(id);
    window->Show();
    display::QtWindow* shown = nullptr;
    PumpUntil([&] {
      shown = display_->WindowWidget(id);
      return shown != nullptr && shown->isVisible();
    });
    return shown;
  }

  // Runs `change` under the window's lock, as program code does.
  static void Change(BWindow* window, const std::function<void()>& change) {
    window->Lock();
    change();
    window->Unlock();
  }

  // The named control's widget of that type in the window, once the picture has it.
  template <typename T>
  T* Widget(display::QtWindow* window, const char* name) {
    T* found = nullptr;
    PumpUntil([&] { return (found = window->findChild<T*>(name)) != nullptr; }, 5000);
    return found;
  }

  std::unique_ptr<display::QtDisplay> display_;
  std::vector<uint64_t> windowIds_;
};

}  // namespace qttest
