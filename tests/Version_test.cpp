// One version everywhere the program says it: `orvik --version` once said 1.0 while the status
// panel and the About box said 1.0b.
#include <gtest/gtest.h>

#include <string>

#include "app/AboutText.h"
#include "app/Version.h"
#include "platform/storage/ScratchDirectory.h"
#include "tests/support/OrvikProcess.h"
#include "tests/support/TimeScale.h"

namespace {

// The text between `before` and `after` in `text`; "<none>" when it is not there.
std::string Between(const std::string& text, const std::string& before, const std::string& after) {
  size_t start = text.find(before);
  if (start == std::string::npos) return "<none>";
  start += before.size();
  size_t end = text.find(after, start);
  return end == std::string::npos ? "<none>" : text.substr(start, end - start);
}

TEST(VersionScenario, TheVersionOptionTheStatusPanelAndTheAboutBoxSayOneVersion) {
  ScratchDirectory home;
  OrvikRun option = RunOrvikScript("", home.Path(), ScaledSeconds(60), {"--version"});
  ASSERT_EQ(option.exitStatus, 0);
  OrvikRun run =
      RunOrvikScript("start\n" + WaitLine(10) + "status\nquit\n", home.Path(), ScaledSeconds(60));
  ASSERT_EQ(run.exitStatus, 0) << run.errors;

  const std::string shown = Between(run.output, "\"i: Orvik ", " Initialising.\"");
  EXPECT_EQ(Between(option.output, "orvik ", "\n"), shown);
  EXPECT_EQ(Between(STR_ABOUT, "Version:\nOrvik ", "\n"), shown);
  EXPECT_EQ(shown, kOrvikVersion);
}

}  // namespace
