// The program as a display's main loop sees it when a script drives it: hooks that start and
// quit it for the script driver, its own script commands, and its run on a thread the display
// chooses. The program gives one to the display, so that the display knows no program code.
#pragma once

#include "platform/display/Scriptable.h"
#include "platform/display/script/ScriptDriver.h"

namespace display {

class ScriptedProgram {
 public:
  virtual ~ScriptedProgram() = default;

  // The driver's "start" returns once the program's application exists (or the program has
  // ended); its "quit" asks the application to quit.
  virtual ScriptDriver::Hooks DriverHooks() = 0;
  // Adds the program's own commands to `driver`.
  virtual void AddCommands(ScriptDriver& driver, ScriptableDisplay& display) = 0;
  // Runs the program's application until it quits; with `waitForStart`, first waits until the
  // driver's "start" asks for it, and returns false without running when the script ends first.
  virtual bool Run(bool waitForStart) = 0;
  // The script has ended: a Run still waiting for "start" returns.
  virtual void ScriptEnded() = 0;
};

}  // namespace display
