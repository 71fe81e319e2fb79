// Links and pipes planted under the names of the data directory's files: the settings, the
// subscriptions and the group lists are never read or written through a link, a pipe never
// blocks the program, and the status panel says which file was left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "app/StatusLines.h"
#include "config/SettingsFile.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"

namespace {

using namespace std::chrono_literals;

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The settings of a link at .orvikConfig named a server and were taken; a Subscribed link listed
// another directory's groups; a pipe at NewsGroups stood in for the group list.
TEST(DataFileLinksScenario, LinksAndPipesAtTheProgramsFilesAreLeftAloneAndSaid) {
  ProgramHarness program;
  StatusHistory status(program.Display());
  const std::string elsewhere = program.Home() + "/elsewhere";
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  SettingsRecord planted;
  planted.NewsServer = "127.0.0.1:1";
  const std::string plantedSettings = FormatSettingsFile(planted);
  std::ofstream(elsewhere + "/settings") << plantedSettings;
  std::ofstream(elsewhere + "/subscribed") << "1\nmisc.planted y\nQX00.ngf\n";
  std::ofstream(elsewhere + "/latest") << "197001010000\nmisc.planted 1 1 y\n";
  program.WriteDataFile("Sigfile", "");  // makes the data directory
  const std::string data = program.DataDir();
  ASSERT_EQ(symlink((elsewhere + "/settings").c_str(), (data + "/.orvikConfig").c_str()), 0);
  ASSERT_EQ(symlink((elsewhere + "/subscribed").c_str(), (data + "/Subscribed").c_str()), 0);
  ASSERT_EQ(symlink((elsewhere + "/latest").c_str(), (data + "/LatestGroups").c_str()), 0);
  ASSERT_EQ(mkfifo((data + "/NewsGroups").c_str(), 0600), 0);

  ASSERT_TRUE(program.Start());
  for (const char* name : {".orvikConfig", "Subscribed", "NewsGroups"}) {
    EXPECT_TRUE(status.WaitFor(ComposeStatusLine(kStatusInfo, NotPlainFileText(name)), 10s))
        << name << "\n" << status.Text();
  }
  // No server was taken from the link: no connection was tried.
  EXPECT_FALSE(status.AnyLineHolds("127.0.0.1")) << status.Text();
  EXPECT_EQ(program.Run("print Orvik\n").find("misc.planted"), std::string::npos);
  // The list of new groups opens from a plain file only.
  EXPECT_EQ(program.Run("menu Orvik Group \"Show New Groups\"\n"), "ok\n");
  EXPECT_EQ(program.Run("windows\n").find("NewGroups"), std::string::npos);
  EXPECT_TRUE(status.Contains(ComposeStatusLine(kStatusInfo, NotPlainFileText("LatestGroups"))))
      << status.Text();

  EXPECT_TRUE(program.Quit());
  EXPECT_EQ(Slurp(elsewhere + "/settings"), plantedSettings);
  EXPECT_EQ(Slurp(elsewhere + "/subscribed"), "1\nmisc.planted y\nQX00.ngf\n");
  struct stat st;
  ASSERT_EQ(lstat((data + "/NewsGroups").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
