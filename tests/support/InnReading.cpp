/*
 * Prepares a home directory with one server and one subscribed group, starts the program there and
 * makes it fetch the group through its own menu.
 */
#include "tests/support/InnReading.h"

#include <gtest/gtest.h>

#include "config/SettingsFile.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"

void StartOnInnGroup(ProgramHarness& program, const StatusHistory& status,
                     const std::string& group) {
  using namespace std::chrono_literals;
  SettingsRecord settings;
  settings.NewsServer = "127.0.0.1";
  settings.NewGroupFetch = 3;  // a new group: every article, without asking
  program.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
  program.WriteDataFile("Subscribed", "1\n" + group + " y\nQX00.ngf\n");
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(status.WaitFor("i: Network - Ready", 30s)) << status.Text();
  // Row 0 is the only subscribed group, so Update Group acts on it. Run() hands back printed text
  // and no status, so the word "error" in it marks a failed step.
  std::string out =
      program.Run(WaitLine(60) + "select Orvik \"Subscribed Groups\" 0\n" + WaitLine(30) +
                  "menu Orvik Group \"Update Group\"\n" + WaitLine(120));
  ASSERT_EQ(out.find("error"), std::string::npos) << out << status.Text();
}
