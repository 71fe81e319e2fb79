// The groups control window through the whole program: the full list read from "NewsGroups",
// Find and Next ignoring case, Subscribe and Unsubscribe, Apply writing the Subscribed file, and
// Apply refused while the start-up job is connecting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "app/OrvikWin.h"
#include "platform/app/Application.h"
#include "tests/support/MainWindowAccess.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"

namespace {

using namespace std::chrono_literals;

// A group list of `count` groups "grp.N y" with two groups of mixed case among them.
std::string GroupList(int count) {
  std::string text = "260307 090500\n";
  for (int i = 0; i < count; ++i) {
    if (i == 1500) text += "Comp.OS.Linux y\n";
    if (i == 2500) text += "alt.comp.os.misc m\n";
    text += "grp." + std::to_string(i) + " y\n";
  }
  return text + std::to_string(count + 2) + " Groups listed.";
}

// The line of `text` that holds `part`, or "".
std::string LineWith(const std::string& text, const std::string& part) {
  size_t at = text.find(part);
  if (at == std::string::npos) return "";
  size_t start = text.rfind('\n', at);
  start = start == std::string::npos ? 0 : start + 1;
  return text.substr(start, text.find('\n', at) - start);
}

class GroupsControlScenario : public ::testing::Test {
 protected:
  std::string Out(const std::string& lines) {
    std::string out = program_.Run(lines);
    EXPECT_EQ(out.find("error"), std::string::npos) << lines << out;
    return out;
  }
  // Starts the program over a group list of `groups` groups with grp.7 and grp.8 subscribed.
  void StartWithGrp7AndGrp8(int groups) {
    program_.WriteDataFile("NewsGroups", GroupList(groups));
    program_.WriteDataFile("Subscribed", "2\ngrp.7 y\nQX00.ngf\ngrp.8 y\nQX01.ngf\n");
    program_.WriteDataFile("QX00.ngf", "990101 010000\n");
    program_.WriteDataFile("QX01.ngf", "990101 010000\n");
    ASSERT_TRUE(program_.Start());
  }
  bool DataFileExists(const std::string& name) {
    return access((program_.DataDir() + "/" + name).c_str(), F_OK) == 0;
  }
  ProgramHarness program_;
};

TEST_F(GroupsControlScenario, FindSubscribeUnsubscribeApply) {
  ASSERT_NO_FATAL_FAILURE(StartWithGrp7AndGrp8(3000));
  Out("menu Orvik Config \"Groups control\"\n" + WaitLine(30));
  std::string out = Out("print Config\n");
  // Every group of the file, the last one too.
  EXPECT_NE(out.find("list \"All Groups\" rows=3002"), std::string::npos) << out;
  EXPECT_NE(out.find("list \"Sub'd Groups\" rows=2"), std::string::npos) << out;
  EXPECT_EQ(Out("rows Config \"All Groups\" 3001 3001\n"), "row 3001: \"grp.2999 y  \"\nok\n");

  // The query is lower-cased into the field; the group names are not, and still match.
  out = Out("type Config Findgroup Comp.OS\nclick Config FButton\nprint Config\n");
  EXPECT_NE(out.find("text=\"comp.os\""), std::string::npos) << out;
  EXPECT_NE(out.find("list \"All Groups\" rows=3002 selection=1500"), std::string::npos) << out;
  out = Out("click Config NButton\nprint Config\n");
  EXPECT_NE(out.find("selection=2501"), std::string::npos) << out;
  out = Out("click Config NButton\nprint Config\n");
  EXPECT_NE(out.find("list \"All Groups\" rows=3002 selection=none"), std::string::npos) << out;
  out = Out("click Config NButton\nprint Config\n");
  EXPECT_NE(out.find("selection=1500"), std::string::npos) << out;

  // Subscribe the found group and grp.7 again (already there): one new row, at the top.
  out = Out("click Config SButton\nrows Config \"Sub'd Groups\"\n");
  EXPECT_EQ(out, "ok\nrow 0: \"Comp.OS.Linux y  \"\nrow 1: \"grp.7 y  \"\nrow 2: \"grp.8 y  \"\nok\n");
  Out("select Config \"Sub'd Groups\" 2\nclick Config UButton\nclick Config AButton\n" +
      WaitLine(10));
  EXPECT_EQ(program_.ReadDataFile("Subscribed"),
            "2\nComp.OS.Linux y\nQX02.ngf\ngrp.7 y\nQX00.ngf\n");
  EXPECT_TRUE(DataFileExists("QX00.ngf"));
  EXPECT_FALSE(DataFileExists("QX01.ngf"));
  out = Out("windows\nrows Orvik \"Subscribed Groups\"\n");
  EXPECT_EQ(out.find("window \"Config\""), std::string::npos) << out;
  EXPECT_NE(out.find("row 0: \"Comp.OS.Linux   \""), std::string::npos) << out;
}

TEST_F(GroupsControlScenario, NoSubscribedFileMakesOneAndNoGroupListOpensNothing) {
  ASSERT_TRUE(program_.Start());
  std::string out = Out("menu Orvik Config \"Groups control\"\n" + WaitLine(30) + "windows\n");
  EXPECT_EQ(out.find("window \"Config\""), std::string::npos) << out;
  EXPECT_FALSE(DataFileExists("Subscribed"));
  program_.WriteDataFile("NewsGroups", GroupList(3));
  out = Out("menu Orvik Config \"Groups control\"\n" + WaitLine(30) + "windows\n");
  EXPECT_NE(out.find("window \"Config\""), std::string::npos) << out;
  EXPECT_EQ(program_.ReadDataFile("Subscribed"), "0\n");
  // Cancel writes nothing.
  Out("select Config \"All Groups\" 0\nclick Config SButton\nclick Config CButton\n");
  EXPECT_EQ(program_.ReadDataFile("Subscribed"), "0\n");
}

// Applying deletes group files, which a running header fetch or the start-up job appends to:
// while either holds the connection (Lockout, Connecting), Apply is refused, the window stays
// with its buttons enabled again, and nothing is written.
TEST_F(GroupsControlScenario, ApplyRefusedWhileANetworkJobRunsOrTheStartUpJobConnects) {
  program_.WriteDataFile("NewsGroups", GroupList(10));
  program_.WriteDataFile("Subscribed", "1\ngrp.1 y\nQX00.ngf\n");
  program_.WriteDataFile("QX00.ngf", "990101 010000\n");
  StatusHistory status(program_.Display());
  ASSERT_TRUE(program_.Start());
  OrvikWin* main = FindMainWindow();
  ASSERT_NE(main, nullptr);
  Out("menu Orvik Config \"Groups control\"\n" + WaitLine(30) +
      "select Config \"Sub'd Groups\" 0\nclick Config UButton\n");
  for (std::atomic<bool>* flag :
       {&main->Session().jobs.Lockout, &main->Session().jobs.Connecting}) {
    *flag = true;
    std::string out = Out("click Config AButton\nprint Config\n");
    *flag = false;
    EXPECT_NE(LineWith(out, "button \"AButton\"").find(" enabled"), std::string::npos) << out;
    EXPECT_EQ(program_.ReadDataFile("Subscribed"), "1\ngrp.1 y\nQX00.ngf\n");
    EXPECT_TRUE(DataFileExists("QX00.ngf"));
  }
  EXPECT_NE(status.Text().find("Function locked out"), std::string::npos) << status.Text();
  // Once the job has ended, the same Apply goes through.
  Out("click Config AButton\n");
  EXPECT_EQ(program_.ReadDataFile("Subscribed"), "0\n");
  EXPECT_FALSE(DataFileExists("QX00.ngf"));
}

// Apply keeps the group being read as the current group while it stays subscribed, and clears
// it only when that group is dropped: a current group left behind would be updated into a group
// file Apply has deleted, and one cleared for nothing loses the user's place.
TEST_F(GroupsControlScenario, ApplyClearsTheCurrentGroupOnlyWhenItIsDropped) {
  ASSERT_NO_FATAL_FAILURE(StartWithGrp7AndGrp8(10));
  OrvikWin* main = FindMainWindow();
  ASSERT_NE(main, nullptr);
  struct Case {
    const char* row;        // the row of "Sub'd Groups" unsubscribed
    const char* dropped;    // its group
    const char* afterward;  // the current group after Apply
  };
  for (Case c : {Case{"1", "grp.8", "grp.7"}, Case{"0", "grp.7", ""}}) {
    SCOPED_TRACE(c.dropped);
    main->SetCurrentGroup("grp.7", "QX00.ngf");
    Out("menu Orvik Config \"Groups control\"\n" + WaitLine(30) + "select Config \"Sub'd Groups\" " +
        c.row + "\nclick Config UButton\nclick Config AButton\n" + WaitLine(10));
    EXPECT_EQ(program_.ReadDataFile("Subscribed").find(std::string(c.dropped) + " y"),
              std::string::npos);
    EXPECT_EQ(main->CurrentGroupName(), c.afterward);
  }
}

}  // namespace
