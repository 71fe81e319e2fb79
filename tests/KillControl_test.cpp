// The kill control window through the whole program: opened from "Pest-Control" with the
// records of the Killfile, their days left and kill types, and the expressions of the
// Filterfile; adding and removing through its buttons changes the files; the reader's
// "Kill-File" button opens it with the sender's address of an article read from INN.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/OrvikWin.h"
#include "config/SettingsFile.h"
#include "index/DateStamp.h"
#include "platform/app/Application.h"
#include "tests/support/InnPosting.h"
#include "tests/support/InnServer.h"
#include "tests/support/MainWindowAccess.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"

namespace {

using namespace std::chrono_literals;

class KillControlScenario : public ::testing::Test {
 protected:
  std::string Out(const std::string& lines) {
    std::string out = program_.Run(lines);
    EXPECT_EQ(out.find("error"), std::string::npos) << lines << out;
    return out;
  }
  ProgramHarness program_;
  // 15 January 2099: a record of 10 February has 26 days left. Stamps of 2099 are still ahead
  // of the real date the start-up purge goes by.
  FixedClock clock_{2099, 1, 15};
};

TEST_F(KillControlScenario, ListsAddsAndRemovesKillsAndExpressions) {
  program_.WriteDataFile("Killfile",
                         "ann@x\n000000\n1\nBob Smith <bob@y>\n990210\n0\nann@x\n990120\n0\n");
  program_.WriteDataFile("Filterfile", "MAKE MONEY\nRe: spam\n");
  ASSERT_TRUE(program_.Start());
  ASSERT_NE(FindMainWindow(), nullptr);
  FindMainWindow()->Session().clock = &clock_;
  std::string out = Out("menu Orvik Pest-Control \"Killfile Control\"\nprint Config\n");
  EXPECT_NE(out.find("textcontrol \"Troll\" label=\"Offender\" text=\"\""), std::string::npos)
      << out;
  EXPECT_NE(out.find("row 0: \"ann@x     --   Kill\""), std::string::npos) << out;
  EXPECT_NE(out.find("row 1: \"Bob Smith <bob@y>     26   Iggy\""), std::string::npos) << out;
  EXPECT_NE(out.find("row 2: \"ann@x     5   Iggy\""), std::string::npos) << out;
  EXPECT_NE(out.find("list \"KillFilter\" rows=2"), std::string::npos) << out;

  // "ab" is too short: nothing changes and the field keeps it.
  out = Out("type Config Troll ab\nclick Config KButton\nprint Config\n");
  EXPECT_NE(out.find("list \"KillFile\" rows=3"), std::string::npos) << out;
  EXPECT_NE(out.find("text=\"ab\""), std::string::npos) << out;
  // "Forever" and "Don't Index".
  out =
      Out("type Config Troll eve@z\nclick Config Forever\nclick Config DontIndex\n"
          "click Config KButton\nprint Config\n");
  EXPECT_NE(out.find("row 3: \"eve@z     --   Kill\""), std::string::npos) << out;
  EXPECT_NE(out.find("textcontrol \"Troll\" label=\"Offender\" text=\"\""), std::string::npos);
  // "1 Month" and "Mark As Read": the stamp a month on, the row showing 30 until reopened.
  out =
      Out("type Config Troll carl@w\nclick Config Month\nclick Config MarkRead\n"
          "click Config KButton\nprint Config\n");
  EXPECT_NE(out.find("row 4: \"carl@w     30   Iggy\""), std::string::npos) << out;
  EXPECT_EQ(program_.ReadDataFile("Killfile"),
            "ann@x\n000000\n1\nBob Smith <bob@y>\n990210\n0\nann@x\n990120\n0\n"
            "eve@z\n000000\n1\ncarl@w\n990215\n0\n");

  // Removing the second "ann@x" row takes out the first record of that offender in the file.
  Out("select Config KillFile 2\nclick Config RButton\n");
  EXPECT_EQ(program_.ReadDataFile("Killfile"),
            "Bob Smith <bob@y>\n990210\n0\nann@x\n990120\n0\neve@z\n000000\n1\n"
            "carl@w\n990215\n0\n");
  out = Out("print Config\n");
  EXPECT_NE(out.find("row 0: \"ann@x     --   Kill\""), std::string::npos) << out;
  EXPECT_NE(out.find("list \"KillFile\" rows=4"), std::string::npos) << out;
  // An offender with blanks is removed too.
  Out("select Config KillFile 1\nclick Config RButton\n");
  EXPECT_EQ(program_.ReadDataFile("Killfile"),
            "ann@x\n990120\n0\neve@z\n000000\n1\ncarl@w\n990215\n0\n");

  // Expressions: 129 characters are refused, an added one is listed and written.
  out = Out("type Config Bad " + std::string(129, 'x') + "\nclick Config EButton\n" +
            "type Config Bad \"Buy now\"\nclick Config EButton\nprint Config\n");
  EXPECT_NE(out.find("list \"KillFilter\" rows=3"), std::string::npos) << out;
  EXPECT_EQ(program_.ReadDataFile("Filterfile"), "MAKE MONEY\nRe: spam\nBuy now\n");
  Out("select Config KillFilter 0\nclick Config XButton\n");
  EXPECT_EQ(program_.ReadDataFile("Filterfile"), "Re: spam\nBuy now\n");

  // Reopened, the just added record shows its computed days.
  out = Out("click Config QButton\nmenu Orvik Pest-Control \"Killfile Control\"\nprint Config\n");
  EXPECT_NE(out.find("\"carl@w     31   Iggy\""), std::string::npos) << out;
  Out("click Config QButton\n");
}

// A record or expression that cannot be written (the data directory taken away while the
// window is open) is not listed, and the status panel says why.
TEST_F(KillControlScenario, AddsThatCannotBeWrittenSayWhy) {
  StatusHistory status{program_.Display()};
  ASSERT_TRUE(program_.Start());
  Out("menu Orvik Pest-Control \"Killfile Control\"\n");
  std::filesystem::remove_all(program_.DataDir());
  const std::string out =
      Out("type Config Troll eve@z\nclick Config KButton\n"
          "type Config Bad \"Buy now\"\nclick Config EButton\nprint Config\n");
  // Neither is listed, and both stay in their fields to be added again.
  EXPECT_NE(out.find("list \"KillFile\" rows=0 "), std::string::npos) << out;
  EXPECT_NE(out.find("list \"KillFilter\" rows=0 "), std::string::npos) << out;
  EXPECT_NE(out.find("label=\"Offender\" text=\"eve@z\""), std::string::npos) << out;
  EXPECT_TRUE(status.AnyLineHolds("i: Killfile not written: cannot open ")) << status.Text();
  EXPECT_TRUE(status.AnyLineHolds("i: Filterfile not written: cannot open ")) << status.Text();
}

TEST_F(KillControlScenario, ReaderKillFileOffersTheSender) {
  StartInn();
  const std::string group = NewInnGroupName("kill");
  const std::string make = "timeout 60 " ORVIK_SOURCE_DIR "/tests/support/inn/inn-make-group.sh " +
                           group + " y >/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  PostToInn({"From: Troll Person <troll@example.com>\nNewsgroups: " + group +
             "\nSubject: Flame bait\n\nCome and get it.\n"});
  SettingsRecord settings;
  settings.NewsServer = "127.0.0.1";
  settings.NewGroupFetch = 3;
  program_.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
  program_.WriteDataFile("Subscribed", "1\n" + group + " y\nQX00.ngf\n");
  StatusHistory status(program_.Display());
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(status.WaitFor("i: Network - Ready", 30s)) << status.Text();
  Out(WaitLine(60) + "select Orvik \"Subscribed Groups\" 0\n" + WaitLine(30) +
      "menu Orvik Group \"Update Group\"\n" + WaitLine(120) + "invoke Orvik \"Thread View\" 0\n" +
      WaitLine(30) + "select Orvik \"Thread View\" 0\ninvoke Orvik \"Thread View\" 0\n" +
      WaitLine(30));
  std::string out = Out("click Orvik-Reader XButton\n" + WaitLine(30) + "print Config\n");
  EXPECT_NE(out.find("textcontrol \"Troll\" label=\"Offender\" text=\"troll@example.com\""),
            std::string::npos)
      << out;
  Out("click Config DontIndex\nclick Config Forever\nclick Config KButton\n");
  EXPECT_EQ(program_.ReadDataFile("Killfile"), "troll@example.com\n000000\n1\n");
  Out("click Config QButton\nclose Orvik-Reader\n" + WaitLine(30));
}

}  // namespace
