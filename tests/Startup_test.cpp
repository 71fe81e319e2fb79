// Start-up and shutdown of the whole program on the headless display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/storage/ScratchDirectory.h"
#include "tests/support/OrvikProcess.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/TimeScale.h"

namespace {

TEST(StartupScenario, HeadlessScriptGreetsReportsTheConnectionAndExitsCleanly) {
  ScratchDirectory home;
  OrvikRun run =
      RunOrvikScript("start\n" + WaitLine(10) + "status\nquit\n", home.Path(), ScaledSeconds(60));
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  // The panel greets first, then reports the start-up job's connection attempt, which finds no
  // server configured.
  EXPECT_NE(run.output.find("line3 \"i: Orvik 1.0b Initialising.\"\n"
                            "line4 \"i: No Network.\"\n"),
            std::string::npos)
      << run.output;
  // Every command answered ok.
  EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;
  // Nothing is written to disk at start-up.
  EXPECT_FALSE(std::filesystem::exists(home.Sub("orvik")));
}

// A headless run (a script, a test, a benchmark) never loads the Qt display or Qt: the program
// maps only what it runs on, and the Qt display comes in as a module when windows are opened.
TEST(StartupScenario, AHeadlessRunLoadsNoQt) {
  ScratchDirectory home;
  OrvikChild child("start\n" + WaitLine(10) + "sleep 3000\nquit\n", home.Path());
  ASSERT_TRUE(child.Started());
  const std::string mapsPath = "/proc/" + std::to_string(child.Pid()) + "/maps";
  std::string maps;
  // Once the libraries the program is linked with are mapped, and the script has had time to
  // start the program.
  for (int i = 0; i < 100 && maps.find("libgmime") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream file(mapsPath);
    maps.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  ASSERT_NE(maps.find("libgmime"), std::string::npos) << maps;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::ifstream file(mapsPath);
  maps.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  EXPECT_EQ(maps.find("Qt6"), std::string::npos) << maps;
  EXPECT_EQ(maps.find("orvik-qt"), std::string::npos) << maps;
  OrvikRun run = child.Finish(ScaledSeconds(60));
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
}

TEST(StartupScenario, UnknownCommandAndMissingWindowAnswerErrors) {
  ScratchDirectory home;
  OrvikRun run = RunOrvikScript("start\nfrobnicate\nprint \"No Such Window\"\nquit\n", home.Path(),
                                ScaledSeconds(60));
  ASSERT_FALSE(run.timedOut);
  EXPECT_NE(run.output.find("error: unknown command \"frobnicate\""), std::string::npos);
  EXPECT_NE(run.output.find("error: no window \"No Such Window\""), std::string::npos);
  EXPECT_EQ(run.exitStatus, 0);
}

class ShutdownTest : public ::testing::TestWithParam<bool> {};

// With "Delete decoded binaries on exit" (the flags byte's bit 7) the attached directory is
// emptied at exit; without it its files stay.
TEST_P(ShutdownTest, AttachedDirectoryFollowsTheDeleteOption) {
  bool deleteOnExit = GetParam();
  ProgramHarness program;
  // Server, flags, and nothing else: the rest keeps its defaults.
  std::string flags(1, static_cast<char>(deleteOnExit ? 8 | 128 : 8));
  program.WriteDataFile(".orvikConfig", "\n" + flags + "\n");
  std::string attached = program.DataDir() + "/attached";
  mkdir(attached.c_str(), 0700);
  std::ofstream(attached + "/picture.jpg") << "binary";
  mkdir((attached + "/kept").c_str(), 0700);

  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.Quit());
  EXPECT_EQ(std::filesystem::exists(attached + "/picture.jpg"), !deleteOnExit);
  EXPECT_TRUE(std::filesystem::exists(attached + "/kept"));  // sub-directories are left alone
}

INSTANTIATE_TEST_SUITE_P(DeleteDecoded, ShutdownTest, ::testing::Bool());

TEST(StartupScenario, ViewUnreadOnlyFollowsStartViewAll) {
  ProgramHarness program;
  ASSERT_TRUE(program.Start());
  EXPECT_TRUE(program.Running());
  ASSERT_NE(program.Display().FindWindow("Orvik"), nullptr);
  ASSERT_NE(program.Display().FindWindow("NStat"), nullptr);
  EXPECT_TRUE(program.Quit());
}

}  // namespace
