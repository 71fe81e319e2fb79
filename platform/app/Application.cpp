#include "platform/app/Application.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <set>

#include "platform/app/AppDefs.h"
#include "platform/interface/Window.h"

BApplication* be_app = nullptr;

BApplication::BApplication(const char* signature)
    : BLooper("application"), signature_(signature ? signature : "") {
  SetDeleteOnQuit(false);
  be_app = this;
  // Queued now, so that the program counts as busy from the moment the application exists.
  PostMessage(B_READY_TO_RUN);
}

BApplication::~BApplication() {
  if (be_app == this) be_app = nullptr;
}

thread_id BApplication::Run() {
  Loop();
  return B_OK;
}

void BApplication::Quit() { BLooper::Quit(); }

// Each window answers in its own thread; a window that has gone meanwhile counts as agreeing.
bool BApplication::QuitRequested() {
  constexpr auto kAnswerLimit = std::chrono::seconds(30);
  for (uint64_t windowId : WindowIds()) {
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> agreed = answer->get_future();
    {
      auto lock = LockRegistry();
      BLooper* window = LooperForId(windowId);
      if (window == nullptr) continue;
      status_t posted = window->PostTask([window, answer] {
        bool mayClose = window->QuitRequested();
        answer->set_value(mayClose);
        if (mayClose) window->Quit();
      });
      if (posted != B_OK) continue;
    }
    if (agreed.wait_for(kAnswerLimit) != std::future_status::ready) return false;
    try {
      if (!agreed.get()) return false;
    } catch (const std::future_error&) {
      // The window ended before it could answer.
    }
  }
  return true;
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler) {
  if (handler == nullptr || handler == this) {
    switch (message->what) {
      case B_READY_TO_RUN:
        ReadyToRun();
        return;
      case B_ABOUT_REQUESTED:
        AboutRequested();
        return;
      default:
        break;
    }
  }
  BLooper::DispatchMessage(message, handler);
}

void BApplication::MessageReceived(BMessage* message) { BLooper::MessageReceived(message); }

std::vector<BWindow*> BApplication::Windows() {
  std::vector<BWindow*> windows;
  auto lock = LockRegistry();
  for (BLooper* looper : AllLoopers()) {
    if (auto* window = dynamic_cast<BWindow*>(looper)) windows.push_back(window);
  }
  return windows;
}

// Taken under the registry's lock: a window may go as soon as it is released.
std::vector<uint64_t> BApplication::WindowIds() {
  std::vector<uint64_t> ids;
  auto lock = LockRegistry();
  for (BLooper* looper : AllLoopers()) {
    if (dynamic_cast<BWindow*>(looper) != nullptr) ids.push_back(looper->LooperId());
  }
  return ids;
}

// The application takes its windows with it: each is told to quit, without being asked, and
// waited for, so that nothing of a window runs once the application has gone. A window with a long
// queue may take its time under load; one that does not end within the limit is left behind, and
// the others are still ended.
void BApplication::LoopEnded() {
  constexpr auto kWindowQuitLimit = std::chrono::seconds(30);
  const auto deadline = std::chrono::steady_clock::now() + kWindowQuitLimit;
  std::set<uint64_t> leftBehind;
  while (true) {
    std::vector<uint64_t> windowIds = WindowIds();
    std::erase_if(windowIds, [&](uint64_t id) { return leftBehind.count(id) > 0; });
    if (windowIds.empty()) break;
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
        deadline - std::chrono::steady_clock::now());
    if (!QuitAndWait(windowIds.front(), std::max<bigtime_t>(left.count(), 0))) {
      leftBehind.insert(windowIds.front());
    }
  }
}
