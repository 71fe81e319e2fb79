// Two programs on one data directory: the second start is refused and the first goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/InstanceLock.h"
#include "platform/storage/ScratchDirectory.h"
#include "tests/support/OrvikProcess.h"
#include "tests/support/TimeScale.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> FilesOf(const ScratchDirectory& home) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(home.Path(), error)) {
    const std::string name = fs::relative(entry.path(), home.Path()).string();
    files[name] = entry.is_regular_file() ? home.Read(name) : "<folder>";
  }
  return files;
}

// Two programs updating one group of one data directory tore or doubled its file. A second
// start on it says so and exits at once, touching nothing; the first runs on and ends as usual.
TEST(OneInstanceScenario, ASecondStartOnTheDataDirectoryIsRefusedAndTheFirstsFilesStay) {
  for (bool withData : {true, false}) {
    SCOPED_TRACE(withData ? "a data directory with files" : "no data directory yet");
    ScratchDirectory home;
    if (withData) {
      ASSERT_TRUE(home.MakeDir("orvik"));
      ASSERT_TRUE(home.Write("orvik/Subscribed", "QX0 comp.lang.c\n"));
      ASSERT_TRUE(home.Write("orvik/QX0.ngf", std::string(300, 'r')));
      ASSERT_TRUE(home.MakeDir("orvik/kept"));
      ASSERT_TRUE(home.Write("orvik/kept/k0", "Subject: kept\n\nbody\n"));
    }
    OrvikChild first("start\n" + WaitLine(10), home.Path(), {}, OrvikChild::Input::kHeldOpen);
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(first.WaitForOutput("ok\nok\n", ScaledSeconds(60)));
    const auto before = FilesOf(home);

    OrvikRun second = RunOrvikScript("start\n" + WaitLine(10) + "quit\n", home.Path(),
                                     ScaledSeconds(60));
    ASSERT_FALSE(second.timedOut);
    EXPECT_EQ(second.exitStatus, 1);
    EXPECT_EQ(second.errors, "orvik: " + AlreadyRunningText(home.Sub("orvik")) + "\n");
    EXPECT_EQ(second.output, "");  // it read no command
    EXPECT_EQ(FilesOf(home), before);

    ASSERT_TRUE(first.Send("status\nquit\n"));
    first.CloseInput();
    OrvikRun run = first.Finish(ScaledSeconds(60));
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_NE(run.output.find("Orvik 1.0b Initialising."), std::string::npos) << run.output;
    EXPECT_EQ(FilesOf(home), before);

    // Once the first has ended, the next start runs.
    OrvikRun third = RunOrvikScript("start\n" + WaitLine(10) + "quit\n", home.Path(),
                                    ScaledSeconds(60));
    EXPECT_EQ(third.exitStatus, 0) << third.errors;
    EXPECT_EQ(third.errors, "");
  }
}

}  // namespace
