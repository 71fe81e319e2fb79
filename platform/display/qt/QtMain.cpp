// The Qt GUI thread must be the process's main thread, so the program's application loop runs on a
// second thread; the script, if any, on a third. The GUI loop ends when the program has ended
// (and the script is done).
#include "platform/display/qt/QtMain.h"

#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/display/script/ScriptDriver.h"
#include "platform/display/script/ScriptedProgram.h"
#include "platform/display/qt/QtDisplay.h"
#include "platform/kernel/Activity.h"

namespace {

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

constexpr int64_t kGuiLimit = 10'000'000;

// "screenshot WINDOW FILE": the window as it is on screen, once the program is idle and the rows
// its lists show are drawn.
void AddScreenshotCommand(display::ScriptDriver& driver, display::QtDisplay& qt) {
  driver.AddCommand("screenshot", [&qt, &driver](const std::vector<std::string>& args,
                                                 std::ostream&, std::string* error) {
    if (args.size() != 2) {
      *error = "usage: screenshot WINDOW FILE";
      return false;
    }
    auto window = qt.FindWindow(args[0]);
    if (!window) {
      *error = "no window \"" + args[0] + "\"";
      return false;
    }
    uint64_t id = window->id;
    platform::WaitUntilIdle(driver.waitLimit);
    auto asked = std::make_shared<bool>(false);
    if (!qt.RunOnGui([&qt, id, asked] { *asked = qt.RequestShownRows(id); }, kGuiLimit)) {
      *error = "the display did not answer";
      return false;
    }
    if (*asked) platform::WaitUntilIdle(driver.waitLimit);
    struct Result {
      bool ok = false;
      std::string error;
    };
    auto result = std::make_shared<Result>();
    std::string path = args[1];
    if (!qt.RunOnGui([&qt, id, path, result] { result->ok = qt.SaveScreenshot(id, path, &result->error); },
                     kGuiLimit)) {
      *error = "the display did not answer";
      return false;
    }
    if (!result->ok) *error = result->error;
    return result->ok;
  });
}

}  // namespace

int RunWithQt(int argc, char** argv, std::istream* script, display::ScriptedProgram& program) {
  if (!HasDisplay()) {
    std::cerr << "orvik: no display to open windows on (neither DISPLAY nor WAYLAND_DISPLAY is "
                 "set).\n"
                 "Run Orvik under a virtual X server:  xvfb-run ./build/orvik\n"
                 "or without windows, from a script:    ./build/orvik --headless\n";
    return 1;
  }
  QApplication qtApp(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName("Orvik");
  display::QtDisplay qtDisplay;
  display::SetBackend(&qtDisplay);

  std::mutex mutex;
  bool programDone = false;
  bool scriptDone = script == nullptr;

  // Ends the GUI loop once nothing is left to do.
  auto finishIfDone = [&] {
    if (scriptDone && programDone) {
      QMetaObject::invokeMethod(&qtApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    }
  };

  std::unique_ptr<display::ScriptDriver> driver;
  if (script != nullptr) {
    driver = std::make_unique<display::ScriptDriver>(qtDisplay, program.DriverHooks());
    program.AddCommands(*driver, qtDisplay);
    AddScreenshotCommand(*driver, qtDisplay);
  }

  std::thread programThread([&] {
    program.Run(/*waitForStart=*/script != nullptr);
    if (driver) driver->ProgramEnded();
    std::lock_guard<std::mutex> lock(mutex);
    programDone = true;
    finishIfDone();
  });

  int status = 0;
  std::thread scriptThread;
  if (driver) {
    scriptThread = std::thread([&] {
      status = driver->Run(*script, std::cout);
      program.ScriptEnded();
      std::lock_guard<std::mutex> lock(mutex);
      scriptDone = true;
      finishIfDone();
    });
  }

  qtApp.exec();
  if (scriptThread.joinable()) scriptThread.join();
  programThread.join();
  display::SetBackend(nullptr);
  return status;
}
