#include "app/AppRunner.h"

#include "app/OrvikApp.h"
#include "app/ProgramCommands.h"
#include "app/QuitQuestion.h"
#include "platform/app/AppDefs.h"
#include "platform/display/Backend.h"

display::ScriptDriver::Hooks AppRunner::DriverHooks() {
  display::ScriptDriver::Hooks hooks;
  // Returns once the application exists, so that the driver's wait that follows sees it busy.
  hooks.start = [this] {
    std::unique_lock<std::mutex> lock(mutex_);
    startAsked_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return appMade_ || ended_; });
  };
  hooks.quit = [this] {
    std::lock_guard<std::mutex> lock(mutex_);
    application_.SendMessage(B_QUIT_REQUESTED);
  };
  // When the script has ended nobody is there to answer "stop the fetch and quit?", on any
  // display: the jobs are stopped without asking.
  hooks.end = [quit = hooks.quit] {
    QuitQuestion::QuitWithoutAsking = true;
    quit();
  };
  return hooks;
}

void AppRunner::AddCommands(display::ScriptDriver& driver, display::ScriptableDisplay& display) {
  AddProgramCommands(driver, display);
}

bool AppRunner::Run(bool waitForStart) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!waitForStart) startAsked_ = true;
  changed_.wait(lock, [this] { return startAsked_ || scriptEnded_; });
  bool ran = startAsked_;
  if (ran) {
    OrvikApp app;
    application_ = BMessenger(&app);
    appMade_ = true;
    changed_.notify_all();
    lock.unlock();
    app.Run();
    lock.lock();
    application_ = BMessenger();
  }
  ended_ = true;
  changed_.notify_all();
  return ran;
}

bool AppRunner::EndFromOutside(int64_t limit) {
  auto ended = [this] {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
  };
  // The display the program shows its questions on, headless or Qt, answers them here too. It
  // outlives the application's run: while the lock finds the run not ended, it is there.
  auto answerWaiting = [this] {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return;
    auto* display = dynamic_cast<display::ScriptableDisplay*>(display::CurrentBackend());
    if (display != nullptr) display::AnswerWaitingAlertsWithEscape(*display);
  };
  return display::EndUnattended(answerWaiting, DriverHooks(), ended, limit);
}

void AppRunner::ScriptEnded() {
  std::lock_guard<std::mutex> lock(mutex_);
  scriptEnded_ = true;
  changed_.notify_all();
}
