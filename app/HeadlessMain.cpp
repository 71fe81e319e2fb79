// The program runs on the main thread, as it does with a real display; the script is read on a
// thread of its own and starts the program when it says "start".
#include "app/HeadlessMain.h"

#include <iostream>
#include <thread>

#include "app/AppRunner.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/script/ScriptDriver.h"

int RunHeadless(AppRunner& program, std::istream& in, std::ostream& out) {
  display::HeadlessDisplay headless;
  display::SetBackend(&headless);

  display::ScriptDriver driver(headless, program.DriverHooks());
  program.AddCommands(driver, headless);

  int status = 0;
  std::thread script([&] {
    status = driver.Run(in, out);
    program.ScriptEnded();
  });

  if (program.Run(/*waitForStart=*/true)) driver.ProgramEnded();
  script.join();
  display::SetBackend(nullptr);
  return status;
}
