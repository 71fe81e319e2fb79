// SIGTERM and SIGINT end the program as its Quit does, as a quit from outside: no question is
// asked, a running fetch stops with the group file holding whole records, the decoded binaries
// go when the settings say so, and the process exits 0.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "config/SettingsFile.h"
#include "platform/storage/ScratchDirectory.h"
#include "tests/support/OrvikProcess.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TimeScale.h"

namespace {

using namespace std::chrono_literals;

struct Signal {
  int number;
  const char* name;
};
const Signal kSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};

// A data directory whose settings name `server` and say "Delete decoded binaries on exit", with
// a decoded binary in attached/ and misc.test subscribed.
std::string MakeDataDirectory(const ScratchDirectory& home, const std::string& server) {
  SettingsRecord settings;
  settings.NewsServer = server;
  settings.NewGroupFetch = 3;  // a first fetch takes everything without asking
  settings.KeepDecoded = false;
  const std::string stored = FormatSettingsFile(settings);
  EXPECT_TRUE(home.MakeDir("orvik"));
  EXPECT_TRUE(home.Write("orvik/.orvikConfig", stored));
  EXPECT_TRUE(home.Write("orvik/Subscribed", "1\nmisc.test y\nQX00.ngf\n"));
  EXPECT_TRUE(home.MakeDir("orvik/attached"));
  EXPECT_TRUE(home.Write("orvik/attached/picture.jpg", "binary"));
  return stored;
}

// Once the signal ended the process the way the default action does: no shutdown at all.
TEST(QuitSignalsScenario, AnIdleProgramQuitsTheNormalWay) {
  for (const Signal& signal : kSignals) {
    SCOPED_TRACE(signal.name);
    ScratchDirectory home;
    const std::string stored = MakeDataDirectory(home, "");
    // The script's input stays open and its last command sleeps for a minute, longer than the
    // time limit below: only the signal ends the program, and the script is read no further.
    OrvikChild child("start\n" + WaitLine(10) + "sleep 60000\nstatus\n", home.Path(), {},
                     OrvikChild::Input::kHeldOpen);
    ASSERT_TRUE(child.WaitForOutput("ok\nok\n", ScaledSeconds(60)));
    ASSERT_TRUE(child.Signal(signal.number));
    OrvikRun run = child.Finish(ScaledSeconds(30));
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output.find("line1"), std::string::npos) << run.output;
    EXPECT_FALSE(home.Exists("orvik/attached/picture.jpg"));
    EXPECT_EQ(home.Read("orvik/.orvikConfig"), stored);
    EXPECT_EQ(home.Read("orvik/Subscribed"), "1\nmisc.test y\nQX00.ngf\n");
  }
}

// During a header fetch from a server gone silent: the question "Stop the fetch and quit?" is
// answered as "Stop and quit" would be, the fetch ends with whole records and the program quits.
TEST(QuitSignalsScenario, AFetchInProgressStopsAndTheProgramQuits) {
  for (const Signal& signal : kSignals) {
    SCOPED_TRACE(signal.name);
    std::vector<ScriptStep> steps = script::ProgramStartup("200 ready");
    for (ScriptStep step : {script::Expect("GROUP misc.test", 20s),
                            script::SendLine("211 3 1 3 misc.test"), script::Expect("XOVER 1-3"),
                            script::Send("224 overview follows\r\n1\tone\ta@x\td\t<1@x>\t\t5\t1\r\n"
                                         "2\ttwo\tb@x\td\t<2@x>"),
                            script::Silence(60s)}) {
      steps.push_back(step);
    }
    ScriptedServer server(steps);
    ScratchDirectory home;
    const std::string stored = MakeDataDirectory(home, server.Address());
    OrvikChild child("start\n" + WaitLine(20) +
                         "select Orvik \"Subscribed Groups\" 0\nclick Orvik MgButton\n",
                     home.Path(), {}, OrvikChild::Input::kHeldOpen);
    ASSERT_TRUE(server.WaitForLines(5, Scaled(20s))) << "the XOVER was not sent";
    ASSERT_TRUE(child.Signal(signal.number));
    OrvikRun run = child.Finish(ScaledSeconds(30));
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;
    const std::string file = home.Read("orvik/QX00.ngf");
    if (file != "<missing>") {
      ASSERT_GE(file.size(), 14u) << file;
      EXPECT_EQ(std::count(file.begin() + 14, file.end(), '\n') % 6, 0) << file;
    }
    EXPECT_FALSE(home.Exists("orvik/attached/picture.jpg"));
    EXPECT_EQ(home.Read("orvik/.orvikConfig"), stored);
  }
}

}  // namespace
