// Runs the whole program in the test process on the headless display, with HOME pointing at a
// fresh temporary directory, so that tests can drive it with script commands and look at every
// window. One harness at a time: it sets the process's display back end and HOME.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/script/ScriptDriver.h"

class OrvikApp;

class ProgramHarness {
 public:
  ProgramHarness();
  // Quits the program if it still runs (bounded), restores HOME and removes the directory.
  ~ProgramHarness();
  ProgramHarness(const ProgramHarness&) = delete;
  ProgramHarness& operator=(const ProgramHarness&) = delete;

  // The temporary home directory and the data directory in it ($HOME/orvik, not created).
  const std::string& Home() const { return home_; }
  std::string DataDir() const { return home_ + "/orvik"; }
  // Writes `bytes` to a file of the data directory, creating the directory.
  void WriteDataFile(const std::string& name, const std::string& bytes) const;
  std::string ReadDataFile(const std::string& name) const;
  // Makes the folder `name` of the data directory (its parent must be there but for the data
  // directory itself); false when it could not be made.
  bool MakeDataFolder(const std::string& name) const;

  // Starts the program and waits until it is idle (false when it did not settle in time). This
  // wait and the one the driver makes after each command are widened by TestTimeScale().
  bool Start();
  // Runs script lines (one command per line) and returns everything they printed.
  std::string Run(const std::string& lines);
  // Asks the program to quit and waits (bounded) for it to end; true when it ended.
  bool Quit();
  bool Running() const { return driver_->ProgramRunning(); }

  display::HeadlessDisplay& Display() { return display_; }
  display::ScriptDriver& Driver() { return *driver_; }

 private:
  std::string home_;
  std::string oldHome_;
  bool hadHome_ = false;
  display::HeadlessDisplay display_;
  std::unique_ptr<display::ScriptDriver> driver_;
  std::thread appThread_;
  std::atomic<uint64_t> appLooperId_{0};
};
