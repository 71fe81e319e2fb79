// The signature editor through the whole program, opened from the composition window's
// "Edit Sig.": a Sigfile that cannot be written says why in its alert, and the editor stays
// open with what was typed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "config/SettingsFile.h"
#include "tests/support/InnServer.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"

namespace {

using namespace std::chrono_literals;

TEST(SignatureEditorScenario, ASignatureThatCannotBeSavedSaysWhy) {
  StartInn();
  ProgramHarness program;
  StatusHistory status{program.Display()};
  SettingsRecord settings;
  settings.NewsServer = "127.0.0.1";
  program.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
  program.WriteDataFile("Subscribed", "1\nmisc.test y\nQX00.ngf\n");
  // A directory where the Sigfile goes: the rename over it fails.
  ASSERT_EQ(mkdir((program.DataDir() + "/Sigfile").c_str(), 0755), 0);
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(status.WaitFor("i: Network - Ready", 30s)) << status.Text();
  const std::string out = program.Run(
      WaitLine(60) + "alert Done\nselect Orvik \"Subscribed Groups\" 0\n" + WaitLine(30) +
      "click Orvik NArt_butn\nclick Orvk-Poster NButton\n"
      "type Orvik-editsig Body \"Ann\\n\"\nclick Orvik-editsig NButton\nalerts\n"
      "print Orvik-editsig\n");
  EXPECT_NE(out.find("alert \"Signature\" text=\"Sorry, the signature could not be saved: "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Is a directory"), std::string::npos) << out;
  EXPECT_NE(out.find("window \"Orvik-editsig\""), std::string::npos) << out;
  EXPECT_NE(out.find("text=\"Ann\\n\""), std::string::npos) << out;
  EXPECT_TRUE(program.Quit());
}

}  // namespace
