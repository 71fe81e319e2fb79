// The Group menu's marking commands through the whole program: Mark Thread Read on the selected
// thread, Mark Article Unread on an article of an opened thread, Mark Group Read (asking first for
// a group of more than 100 unread articles), each leaving exactly the expected flag bytes, the
// Subscribed Groups rows showing each group's unread count, and all three refused while a network
// job holds the lockout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/OrvikWin.h"
#include "tests/support/GroupFiles.h"
#include "tests/support/MainWindowAccess.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"

namespace {

std::vector<TestRecord> SmallGroup(const char* flags) {
  return {
      {"Start", "ann", "d1", "<a@x>", std::string(1, flags[0]), "0"},
      {"Re: Start", "bob", "d2", "<b@x>", std::string(1, flags[1]), "<a@x>"},
      {"Other", "cy", "d3", "<c@x>", std::string(1, flags[2]), "0"},
      {"Re: Start", "di", "d4", "<d@x>", std::string(1, flags[3]), "<a@x> <b@x>"},
      {"Re: Other", "eve", "d5", "<e@x>", std::string(1, flags[4]), "<c@x>"},
  };
}

std::vector<TestRecord> BigGroup(int records) {
  std::vector<TestRecord> all;
  for (int i = 0; i < records; ++i) {
    const std::string n = std::to_string(i);
    all.push_back({"Subject " + n, "someone", "d", "<" + n + "@big>", "1", "0"});
  }
  return all;
}

class MarkingScenario : public ::testing::Test {
 protected:
  std::string Out(const std::string& lines) {
    std::string out = program_.Run(lines);
    EXPECT_EQ(out.find("error"), std::string::npos) << lines << out;
    return out;
  }
  std::string SubscribedRows() { return Out("rows Orvik \"Subscribed Groups\"\n"); }
  ProgramHarness program_;
};

TEST_F(MarkingScenario, ThreadGroupAndArticleMarksWriteTheFlagsAndTheCountsFollow) {
  program_.WriteDataFile("Subscribed", "2\ncomp.os y\nQX00.ngf\nbig.group y\nQX01.ngf\n");
  program_.WriteDataFile("QX00.ngf", GroupFileText(SmallGroup("11011")));
  program_.WriteDataFile("QX01.ngf", GroupFileText(BigGroup(150)));
  StatusHistory status(program_.Display());
  ASSERT_TRUE(program_.Start());
  // The count after each group's name; the marker row text as before.
  EXPECT_EQ(SubscribedRows(), "row 0: \"comp.os    (4)\"\nrow 1: \"big.group    (150)\"\nok\n");

  // The thread of <a@x> (row 0 of the unread threads) read: records 0, 1 and 3.
  Out("select Orvik \"Subscribed Groups\" 0\nselect Orvik \"Thread View\" 0\n"
      "menu Orvik Group \"Mark Thread Read\"\n");
  EXPECT_EQ(program_.ReadDataFile("QX00.ngf"), GroupFileText(SmallGroup("00001")));
  EXPECT_TRUE(status.Contains("i: 3 articles marked read")) << status.Text();
  EXPECT_EQ(SubscribedRows(),
            "row 0: \"comp.os    (1)\" selected\nrow 1: \"big.group    (150)\"\nok\n");
  // The thread list was drawn again: only the other thread has unread articles now.
  EXPECT_EQ(ThreadRowSubjects(), std::vector<std::string>{"Re: Other"});

  // All threads shown; the first thread opened, its second article made unread again.
  Out("click Orvik Unread\nselect Orvik \"Thread View\" 0\ninvoke Orvik \"Thread View\" 0\n"
      "select Orvik \"Thread View\" 1\nmenu Orvik Group \"Mark Article Unread\"\n");
  EXPECT_EQ(program_.ReadDataFile("QX00.ngf"), GroupFileText(SmallGroup("01001")));
  EXPECT_NE(Out("print Orvik\n").find("list \"Thread View\" rows=3 selection=1"),
            std::string::npos);
  EXPECT_EQ(SubscribedRows(),
            "row 0: \"comp.os    (2)\" selected\nrow 1: \"big.group    (150)\"\nok\n");

  // Catch-up of the small group: no question, every flag "0", no count drawn.
  Out("menu Orvik Group \"Mark Group Read\"\n");
  EXPECT_EQ(program_.ReadDataFile("QX00.ngf"), GroupFileText(SmallGroup("00000")));
  EXPECT_EQ(SubscribedRows(),
            "row 0: \"comp.os   \" selected\nrow 1: \"big.group    (150)\"\nok\n");

  // 150 unread: asked first; Cancel leaves the file, Mark Read marks it.
  Out("select Orvik \"Subscribed Groups\" 1\nalert Cancel\nmenu Orvik Group \"Mark Group Read\"\n");
  EXPECT_EQ(program_.ReadDataFile("QX01.ngf"), GroupFileText(BigGroup(150)));
  Out("alert \"Mark Read\"\nmenu Orvik Group \"Mark Group Read\"\n");
  std::vector<TestRecord> read = BigGroup(150);
  for (TestRecord& record : read) record.flag = "0";
  EXPECT_EQ(program_.ReadDataFile("QX01.ngf"), GroupFileText(read));
  EXPECT_EQ(SubscribedRows(), "row 0: \"comp.os   \"\nrow 1: \"big.group   \" selected\nok\n");
}

// A header fetch marks and appends to the same files: while a network job holds the lockout,
// every marking command says so and writes nothing.
TEST_F(MarkingScenario, RefusedWhileANetworkJobRuns) {
  program_.WriteDataFile("Subscribed", "1\ncomp.os y\nQX00.ngf\n");
  program_.WriteDataFile("QX00.ngf", GroupFileText(SmallGroup("11011")));
  StatusHistory status(program_.Display());
  ASSERT_TRUE(program_.Start());
  OrvikWin* main = FindMainWindow();
  ASSERT_NE(main, nullptr);
  Out("click Orvik Unread\nselect Orvik \"Subscribed Groups\" 0\nselect Orvik \"Thread View\" 0\n");
  main->Session().jobs.Lockout = true;
  for (const char* item : {"Mark Thread Read", "Mark Group Read"}) {
    SCOPED_TRACE(item);
    const int before = static_cast<int>(status.Lines().size());
    Out(std::string("menu Orvik Group \"") + item + "\"\n");
    EXPECT_GE(status.Find("i: Function locked out", before), 0) << status.Text();
  }
  main->Session().jobs.Lockout = false;
  // The thread of <c@x>; its first article, <c@x> itself, is read.
  Out("select Orvik \"Thread View\" 1\ninvoke Orvik \"Thread View\" 1\nselect Orvik \"Thread "
      "View\" 0\n");
  main->Session().jobs.Lockout = true;
  const int before = static_cast<int>(status.Lines().size());
  Out("menu Orvik Group \"Mark Article Unread\"\n");
  EXPECT_GE(status.Find("i: Function locked out", before), 0) << status.Text();
  main->Session().jobs.Lockout = false;
  EXPECT_EQ(program_.ReadDataFile("QX00.ngf"), GroupFileText(SmallGroup("11011")));
}

}  // namespace
