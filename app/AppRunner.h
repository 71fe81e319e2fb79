// Orvik's application for a script driver: the driver's "start" asks for it, the thread that
// calls Run makes and runs it, and the driver's "quit" asks it to quit.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/app/Messenger.h"
#include "platform/display/script/ScriptedProgram.h"

class AppRunner : public display::ScriptedProgram {
 public:
  display::ScriptDriver::Hooks DriverHooks() override;
  void AddCommands(display::ScriptDriver& driver, display::ScriptableDisplay& display) override;
  bool Run(bool waitForStart) override;
  void ScriptEnded() override;

  // Ends the program as a quit from outside (SIGTERM, SIGINT): as when a script's input has
  // ended, the jobs are stopped without asking and every question left waiting is answered with
  // Escape, within `limit` microseconds. True once the program has ended (or never started).
  bool EndFromOutside(int64_t limit);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool startAsked_ = false;
  bool scriptEnded_ = false;
  bool appMade_ = false;
  bool ended_ = false;
  BMessenger application_;  // while the application runs
};
