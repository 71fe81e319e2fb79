// Something other than a plain file planted under a group file's name in the data directory: a
// named pipe, which every open to read would wait on until someone writes to it, or a link to a
// file elsewhere. The whole program against INN: the start-up purge passes the group by with a
// status line, selecting the group and updating it neither wait nor write, and quit works.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "config/SettingsFile.h"
#include "platform/storage/ScratchDirectory.h"
#include "tests/support/InnServer.h"
#include "tests/support/OrvikProcess.h"
#include "tests/support/TimeScale.h"

namespace {

class PlantedGroupFileScenario : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { StartInn(); }
};

TEST_P(PlantedGroupFileScenario, StartUpPurgeAndUpdatePassItByAndQuitWorks) {
  const bool link = GetParam();
  static const std::string group = [] {
    std::string name = NewInnGroupName("planted");
    FeedInn(name,
            {{"Ann Lee <ann@example.com>", "One article", "one." + name + "@orvik.test", ""}});
    return name;
  }();
  ScratchDirectory home;
  SettingsRecord settings;
  settings.NewsServer = "127.0.0.1";
  settings.NewGroupFetch = 3;
  home.MakeDir("orvik");
  home.Write("orvik/" + std::string(kSettingsFileName), FormatSettingsFile(settings));
  home.Write("orvik/Subscribed", "1\n" + group + " y\nQX00.ngf\n");
  const std::string planted = home.Sub("orvik") + "/QX00.ngf";
  const std::string outside = "990101 010000\nsubject\nauthor\ndate\n<outside@x>\n1\n0\n";
  if (link) {
    home.Write("outside.ngf", outside);
    ASSERT_EQ(symlink(home.Sub("outside.ngf").c_str(), planted.c_str()), 0);
  } else {
    ASSERT_EQ(mkfifo(planted.c_str(), 0600), 0);
  }
  // The status panel's lines after the start-up job, after selecting the group, and after
  // updating it.
  const std::string script =
      "start\n" + WaitLine(30) + "status\nselect Orvik \"Subscribed Groups\" 0\n" + WaitLine(30) +
      "status\nmenu Orvik Group \"Update Group\"\n" + WaitLine(30) + "status\nquit\n";
  OrvikRun run = RunOrvikScript(script, home.Path(), ScaledSeconds(40));
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.output.find("error"), std::string::npos) << run.output;
  std::vector<std::string> thirdLines, lastLines;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("line3 ", 0) == 0) thirdLines.push_back(line.substr(6));
    if (line.rfind("line4 ", 0) == 0) lastLines.push_back(line.substr(6));
  }
  const std::string refused = "\"i: QX00.ngf is not a plain file: left alone\"";
  ASSERT_EQ(lastLines.size(), 3u) << run.output;
  // The purge's word on the group right before its end; then the thread list's and the update's.
  EXPECT_EQ(thirdLines[0], refused) << run.output;
  EXPECT_EQ(lastLines, (std::vector<std::string>{"\"i: Group(s) Purged.\"", refused, refused}))
      << run.output;
  struct stat info;
  ASSERT_EQ(lstat(planted.c_str(), &info), 0);
  EXPECT_EQ(link ? S_ISLNK(info.st_mode) : S_ISFIFO(info.st_mode), true);
  if (link) {
    EXPECT_EQ(home.Read("outside.ngf"), outside);
  }
}

INSTANTIATE_TEST_SUITE_P(Planted, PlantedGroupFileScenario, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Link" : "Pipe"; });

}  // namespace
