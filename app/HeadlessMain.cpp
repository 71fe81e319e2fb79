// The program runs on the main thread, as it does with a real display; the script is read on a
// thread of its own and starts the program when it says "start".
#include "app/HeadlessMain.h"

#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/OrvikApp.h"
#include "app/ProgramCommands.h"
#include "platform/app/AppDefs.h"
#include "platform/app/Messenger.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/headless/ScriptDriver.h"

int RunHeadless(std::istream& in, std::ostream& out) {
  display::HeadlessDisplay headless;
  display::SetBackend(&headless);

  std::mutex mutex;
  std::condition_variable changed;
  bool startAsked = false;
  bool scriptDone = false;
  bool appMade = false;
  BMessenger application;

  display::ScriptDriver::Hooks hooks;
  // Returns once the application exists, so that the driver's wait that follows sees it busy.
  hooks.start = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    startAsked = true;
    changed.notify_all();
    changed.wait(lock, [&] { return appMade; });
  };
  hooks.quit = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    application.SendMessage(B_QUIT_REQUESTED);
  };
  display::ScriptDriver driver(headless, hooks);
  AddProgramCommands(driver, headless);

  int status = 0;
  std::thread script([&] {
    status = driver.Run(in, out);
    std::lock_guard<std::mutex> lock(mutex);
    scriptDone = true;
    changed.notify_all();
  });

  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [&] { return startAsked || scriptDone; });
  if (startAsked) {
    OrvikApp app;
    application = BMessenger(&app);
    appMade = true;
    changed.notify_all();
    lock.unlock();
    app.Run();
    lock.lock();
    application = BMessenger();
    lock.unlock();
    driver.ProgramEnded();
  } else {
    lock.unlock();
  }
  script.join();
  display::SetBackend(nullptr);
  return status;
}
