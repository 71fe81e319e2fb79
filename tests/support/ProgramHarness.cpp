/*
 * Hosts the program on a thread of the test process and steers it through a ScriptDriver. The
 * constructor sets HOME and the display back end before anything can start, and hands the driver
 * hooks that create the application and ask it to quit. appLooperId_ links the two hooks, and the
 * destructor ends the program before it undoes the process-wide settings.
 */
#include "tests/support/ProgramHarness.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "app/OrvikApp.h"
#include "app/ProgramCommands.h"
#include "platform/app/AppDefs.h"
#include "platform/app/Messenger.h"
#include "platform/kernel/Activity.h"
#include "tests/support/TimeScale.h"

ProgramHarness::ProgramHarness() {
  char pattern[] = "/tmp/orvik-home-XXXXXX";
  if (mkdtemp(pattern) != nullptr) home_ = pattern;
  if (const char* old = getenv("HOME")) {
    hadHome_ = true;
    oldHome_ = old;
  }
  setenv("HOME", home_.c_str(), 1);
  display::SetBackend(&display_);

  display::ScriptDriver::Hooks hooks;
  hooks.start = [this] {
    std::promise<uint64_t> made;
    std::future<uint64_t> madeId = made.get_future();
    appThread_ = std::thread([this, &made] {
      OrvikApp app;
      made.set_value(app.LooperId());
      app.Run();
      appLooperId_ = 0;
      driver_->ProgramEnded();
    });
    // Waits until the application exists on its thread, so that the quit hook has an id to look
    // up.
    appLooperId_ = madeId.get();
  };
  hooks.quit = [this] {
    auto lock = BLooper::LockRegistry();
    // The application is looked up by id under the registry lock, so one that has already gone
    // yields null and gets no message.
    if (BLooper* app = BLooper::LooperForId(appLooperId_.load())) app->PostMessage(B_QUIT_REQUESTED);
  };
  driver_ = std::make_unique<display::ScriptDriver>(display_, hooks);
  driver_->waitLimit *= TestTimeScale();
  AddProgramCommands(*driver_, display_);
}

ProgramHarness::~ProgramHarness() {
  if (driver_->ProgramRunning()) Quit();
  if (appThread_.joinable()) {
    if (driver_->ProgramRunning()) {
      appThread_.detach();  // it would not end; leave it rather than hang the suite
    } else {
      // The thread has to be joined or detached here: destroying a joinable std::thread terminates
      // the process.
      appThread_.join();
    }
  }
  display::SetBackend(nullptr);
  if (hadHome_) {
    setenv("HOME", oldHome_.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
  // With an error code passed in, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
}

void ProgramHarness::WriteDataFile(const std::string& name, const std::string& bytes) const {
  // The result is ignored because the directory may be there from an earlier call.
  mkdir(DataDir().c_str(), 0700);
  std::ofstream(DataDir() + "/" + name, std::ios::binary) << bytes;
}

bool ProgramHarness::MakeDataFolder(const std::string& name) const {
  mkdir(DataDir().c_str(), 0700);
  return mkdir((DataDir() + "/" + name).c_str(), 0700) == 0;
}

std::string ProgramHarness::ReadDataFile(const std::string& name) const {
  std::ifstream in(DataDir() + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // A file that cannot be opened reads as an empty string, just as an empty file does.
  return bytes.str();
}

bool ProgramHarness::Start() {
  std::ostringstream out;
  return driver_->Execute("start", out) && platform::WaitUntilIdle(10'000'000 * TestTimeScale());
}

std::string ProgramHarness::Run(const std::string& lines) {
  std::istringstream in(lines);
  std::ostringstream out;
  std::string line;
  while (std::getline(in, line)) driver_->Execute(line, out);
  return out.str();
}

bool ProgramHarness::Quit() {
  std::ostringstream out;
  bool ended = driver_->Execute("quit", out);
  // Joined only once the driver reports the end, so a program that does not quit cannot block the
  // test here.
  if (ended && appThread_.joinable()) appThread_.join();
  return ended;
}
