// A long "Update Group" shows the threads fetched so far while it goes on, and the list it ends
// with is the whole one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "config/SettingsFile.h"
#include "tests/support/MainWindowAccess.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"

namespace {

using namespace std::chrono_literals;

std::string Over(int n, const std::string& subject) {
  return std::to_string(n) + "\t" + subject + "\ta@example.com\tDate\t<" + std::to_string(n) +
         "@x>\t\t100\t5\r\n";
}

bool Holds(const std::vector<std::string>& rows, const std::string& subject) {
  return std::find(rows.begin(), rows.end(), subject) != rows.end();
}

TEST(FetchedRowsScenario, ThreadsFetchedSoFarAreShownBeforeTheFetchEnds) {
  // The first batch comes at once; the second only after a long pause.
  std::vector<ScriptStep> steps = script::ProgramStartup("200 ready");
  for (ScriptStep step :
       {script::Expect("GROUP misc.test", 20s), script::SendLine("211 150 1 150 misc.test"),
        script::Expect("XOVER 1-101"), script::Expect("XOVER 102-202"),
        script::Send("224 ok\r\n" + Over(1, "First thread") + Over(2, "Second thread") + ".\r\n"),
        script::Silence(Scaled(4s)),
        script::Send("224 ok\r\n" + Over(150, "Late thread") + ".\r\n")}) {
    steps.push_back(step);
  }
  ScriptedServer server(steps);
  ASSERT_TRUE(server.Listening());
  ProgramHarness program;
  StatusHistory status{program.Display()};
  SettingsRecord settings;
  settings.NewsServer = server.Address();
  settings.NewGroupFetch = 3;
  program.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
  program.WriteDataFile("Subscribed", "1\nmisc.test y\nQX00.ngf\n");
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(status.WaitFor("i: Network - Ready", 30s * TestTimeScale())) << status.Text();
  ASSERT_EQ(program.Run(WaitLine(30) + "select Orvik \"Subscribed Groups\" 0\n" + WaitLine(30)),
            "ok\nok\nok\n");

  program.Driver().waitLimit = 100'000;  // the script does not wait for the fetch
  program.Run("menu Orvik Group \"Update Group\"\n");
  std::vector<std::string> rows;
  const auto giveUp = std::chrono::steady_clock::now() + Scaled(20s);
  while (rows.empty() && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(20ms);
    rows = ThreadRowSubjects();
  }
  // Seen during the pause: the first batch's threads, not yet the late one.
  EXPECT_TRUE(Holds(rows, "First thread")) << status.Text();
  EXPECT_TRUE(Holds(rows, "Second thread")) << status.Text();
  EXPECT_FALSE(Holds(rows, "Late thread")) << status.Text();

  program.Driver().waitLimit = 10'000'000;
  program.Run(WaitLine(60));
  EXPECT_TRUE(server.WaitDone(Scaled(20s)));
  EXPECT_EQ(ThreadRowSubjects(),
            (std::vector<std::string>{"First thread", "Second thread", "Late thread"}))
      << status.Text();
  EXPECT_TRUE(program.Quit());
}

}  // namespace
