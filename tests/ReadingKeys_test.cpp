// Reading groups of INN with the keyboard alone: Return on a thread opens its first unread
// article, Space pages through long bodies and reads on, article by article, thread by thread,
// then (asked first) into the next group, fetching one never fetched before; k marks the rest of
// a thread read and goes on to the next thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "config/SettingsFile.h"
#include "tests/support/GroupFiles.h"
#include "tests/support/InnPosting.h"
#include "tests/support/InnServer.h"
#include "tests/support/PrintedControls.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"

namespace {

using namespace std::chrono_literals;

// The value of `field="..."` in a printed control line.
std::string Field(const std::string& line, const std::string& field) {
  const std::string start = field + "=\"";
  const size_t at = line.find(start);
  if (at == std::string::npos) return "";
  const size_t from = at + start.size();
  return line.substr(from, line.find('"', from) - from);
}

class ReadingKeysScenario : public ::testing::Test {
 protected:
  void SetUp() override { StartInn(); }

  std::string Reader() { return program_.Run("print Orvik-Reader\n"); }
  std::string Subject() { return Field(ControlLine(Reader(), "textcontrol \"Subject\""), "text"); }
  std::string Press(const std::string& window, const std::string& key) {
    return program_.Run("press " + window + " " + key + "\n" + WaitLine(30));
  }

  ProgramHarness program_;
  StatusHistory status_{program_.Display()};
};

TEST_F(ReadingKeysScenario, SpaceReadsGroupAfterGroupInOrderAndKMarksTheRestOfAThread) {
  const std::string first = NewInnGroupName("keys");
  const std::string second = NewInnGroupName("keysnext");
  const std::string third = NewInnGroupName("keyslast");
  const std::string run = first.substr(first.rfind('.') + 1);
  for (const std::string& group : {first, second, third}) {
    const std::string make = "timeout 60 " ORVIK_SOURCE_DIR
                             "/tests/support/inn/inn-make-group.sh " +
                             group + " y >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
  }
  auto id = [&](const std::string& name) { return "<" + name + "." + run + "@orvik.test>"; };
  auto article = [&](const std::string& group, const std::string& name,
                     const std::string& references, const std::string& body) {
    return "From: Ann Lee <ann@example.com>\nNewsgroups: " + group + "\nSubject: " + name + " of " +
           run + "\nMessage-ID: " + id(name) + "\n" +
           (references.empty() ? "" : "References: " + references + "\n") + "\n" + body;
  };
  constexpr int kLongBodyLines = 40;
  std::string longBody;
  for (int i = 1; i <= kLongBodyLines; ++i) longBody += "line " + std::to_string(i) + "\n";
  // In file order a1 b1 a2 b2 a3: a3's References were cut to its parent a2, a reply of a1.
  PostToInn({
      article(first, "a1", "", "First.\n"),
      article(first, "b1", "", longBody),
      article(first, "a2", id("a1"), "Second.\n"),
      article(first, "b2", id("b1"), "Fourth.\n"),
      article(first, "a3", id("a2"), "Cut.\n"),
      article(second, "c1", "", "Next group.\n"),
      article(second, "d1", "", "Other thread.\n"),
      article(second, "c2", id("c1"), "Read before.\n"),
      article(second, "d2", id("d1"), "Last.\n"),
      article(third, "e1", "", "Never fetched.\n"),
      article(third, "e2", id("e1"), "The very last.\n"),
  });

  SettingsRecord settings;
  settings.NewsServer = "127.0.0.1";
  settings.NewGroupFetch = 3;
  program_.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
  // The third group has never been fetched: its file is not there until the reading gets to it.
  program_.WriteDataFile("Subscribed", "3\n" + first + " y\nQX00.ngf\n" + second +
                                           " y\nQX01.ngf\n" + third + " y\nQX02.ngf\n");
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(status_.WaitFor("i: Network - Ready", 30s)) << status_.Text();
  for (const char* row : {"1", "0"}) {
    ASSERT_EQ(program_.Run(WaitLine(60) + "select Orvik \"Subscribed Groups\" " + row + "\n" +
                           WaitLine(30) + "menu Orvik Group \"Update Group\"\n" + WaitLine(120)),
              "ok\nok\nok\nok\nok\n");
  }
  ASSERT_EQ(ReadFlagsOf(program_.ReadDataFile("QX00.ngf")), "11111");
  ASSERT_EQ(ReadFlagsOf(program_.ReadDataFile("QX01.ngf")), "1111");
  // a2 and c2 were read before.
  program_.WriteDataFile("QX00.ngf", WithReadFlags(program_.ReadDataFile("QX00.ngf"), "11011"));
  program_.WriteDataFile("QX01.ngf", WithReadFlags(program_.ReadDataFile("QX01.ngf"), "1101"));

  auto openFirstThread = [&] {
    ASSERT_EQ(program_.Run("select Orvik \"Subscribed Groups\" 0\n" + WaitLine(30) +
                           "select Orvik \"Thread View\" 0\nfocus Orvik \"Thread View\"\n"),
              "ok\nok\nok\nok\n");
    ASSERT_EQ(Press("Orvik", "Return"), "ok\nok\n");
  };
  openFirstThread();
  ASSERT_NE(Reader().find("window \"Orvik-Reader\""), std::string::npos) << Reader();
  ASSERT_EQ(program_.Run("alert Yes\nalert Yes\n"), "ok\nok\n");

  // A page is the body view's height in lines of the 12-point fixed font (1.1 times its size
  // from line to line); each turn keeps the last line of the page before.
  const std::string body = ControlLine(Reader(), "textview \"Body\"");
  const size_t frameAt = body.rfind(" frame=");
  ASSERT_NE(frameAt, std::string::npos) << body;
  const std::string frame = body.substr(frameAt + 7, body.find(' ', frameAt + 7) - frameAt - 7);
  std::istringstream sizes(frame);
  float left = 0, top = 0, right = 0, bottom = 0;
  char comma = 0;
  sizes >> left >> comma >> top >> comma >> right >> comma >> bottom;
  const int page = static_cast<int>((bottom - top) / (12 * 1.1f));
  ASSERT_GT(page, 2) << frame;
  ASSERT_LT(page, kLongBodyLines) << frame;
  const int extraPages =
      static_cast<int>(std::ceil(double(kLongBodyLines - page) / double(page - 1)));

  const std::vector<std::string> expected = {"a1", "a3", "b1", "b2", "c1", "d1", "d2", "e1", "e2"};
  std::vector<std::string> opened = {Subject()};
  int presses = 1;  // the Return that opened the first
  while (opened.back() != expected.back() + " of " + run && presses < 40) {
    ASSERT_EQ(Press("Orvik-Reader", "Space"), "ok\nok\n");
    ++presses;
    const std::string subject = Subject();
    if (subject != opened.back()) opened.push_back(subject);
  }
  std::vector<std::string> expectedSubjects;
  for (const std::string& name : expected) expectedSubjects.push_back(name + " of " + run);
  EXPECT_EQ(opened, expectedSubjects);
  EXPECT_EQ(presses, static_cast<int>(expected.size()) + extraPages);
  const std::string alerts = program_.Run("alerts\n");
  EXPECT_NE(alerts.find("text=\"Go to the next group, " + second + ", with 3 unread?\" " +
                        "buttons=\"No\",\"Yes\" answer=\"Yes\""),
            std::string::npos)
      << alerts;
  EXPECT_NE(alerts.find("text=\"Go to the next group, " + third + ", not fetched yet?\" " +
                        "buttons=\"No\",\"Yes\" answer=\"Yes\""),
            std::string::npos)
      << alerts;
  EXPECT_EQ(ReadFlagsOf(program_.ReadDataFile("QX00.ngf")), "00000");
  EXPECT_EQ(ReadFlagsOf(program_.ReadDataFile("QX01.ngf")), "0000");
  EXPECT_EQ(ReadFlagsOf(program_.ReadDataFile("QX02.ngf")), "00");
  // Nothing is left to read: Space at the end of the last article says so and opens nothing.
  ASSERT_EQ(Press("Orvik-Reader", "Space"), "ok\nok\n");
  EXPECT_EQ(Subject(), expectedSubjects.back());
  EXPECT_TRUE(status_.WaitFor("i: No more unread articles", 10s)) << status_.Text();

  // The first group unread again: k on a1 marks a1 to a3 read and opens b1, the next thread's.
  ASSERT_EQ(Press("Orvik-Reader", "Escape"), "ok\nok\n");
  ASSERT_EQ(program_.Run("windows\n").find("Orvik-Reader"), std::string::npos);
  // The main window's list was left where the reading was: the last article's row selected.
  const std::string main = program_.Run("print Orvik\n");
  std::istringstream rows(main);
  std::string selectedRow;
  for (std::string line; std::getline(rows, line);) {
    // Only the article rows show subjects.
    const bool articleRow = line.find(" of " + run) != std::string::npos;
    if (articleRow && line.ends_with(" selected")) selectedRow = line;
  }
  EXPECT_NE(selectedRow.find("e2 of " + run), std::string::npos) << main;
  program_.WriteDataFile("QX00.ngf", WithReadFlags(program_.ReadDataFile("QX00.ngf"), "11111"));
  openFirstThread();
  EXPECT_EQ(Subject(), "a1 of " + run);
  ASSERT_EQ(Press("Orvik-Reader", "k"), "ok\nok\n");
  EXPECT_EQ(Subject(), "b1 of " + run);
  EXPECT_EQ(ReadFlagsOf(program_.ReadDataFile("QX00.ngf")), "00010");

  // Return closes the reader; Backspace in the main window goes from b1's thread back to the
  // threads, whose list heads its columns Subject, Count and Author again.
  ASSERT_EQ(Press("Orvik-Reader", "Return"), "ok\nok\n");
  ASSERT_EQ(program_.Run("windows\n").find("Orvik-Reader"), std::string::npos);
  EXPECT_EQ(program_.Run("print Orvik\n").find("text=\"Count\""), std::string::npos);
  ASSERT_EQ(Press("Orvik", "Backspace"), "ok\nok\n");
  EXPECT_NE(program_.Run("print Orvik\n").find("text=\"Count\""), std::string::npos)
      << program_.Run("print Orvik\n");
}

}  // namespace
