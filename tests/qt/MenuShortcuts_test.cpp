// The main window's shortcuts that two items share, on both displays, as a script presses them:
// Ctrl+O ("General Options" in Group and in Config) opens the General Options window, and Ctrl+3
// runs "Rebuild with last 500 articles", the Group menu's, not the Tools menu's "ROT-13". Qt alone
// would take either key for an ambiguous shortcut and run neither item.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/GroupFiles.h"
#include "tests/support/QtProgramRun.h"

namespace {

using namespace qtprogram;

struct Display {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
};

void PrintTo(const Display& display, std::ostream* out) { *out << display.name; }

class MenuShortcutsTest : public QtProgramTest, public ::testing::WithParamInterface<Display> {};

TEST_P(MenuShortcutsTest, SharedKeysRunTheirFirstItemInMenuOrder) {
  fs::path data = scratch_ / "home" / "orvik";
  fs::create_directories(data);
  std::ofstream(data / "Subscribed") << "1\nlocal.test y\nQX00.ngf\n";
  std::ofstream(data / "QX00.ngf") << GroupFileText(
      {{"Welcome to local.test", "ann@example.org", "Mon, 01 Jan 2024", "<a@x>", "1", "0"}});
  std::ofstream(scratch_ / "script")
      << "start\nwait 10\nselect Orvik \"Subscribed Groups\" 0\nwait 10\n"
      << "echo before\nwindows\n"
      << "key Orvik O\nwait 10\necho options\nwindows\nprint User\nclose User\nwait 10\n"
      << "key Orvik 3\nwait 10\necho rebuild\nalerts\nstatus\nquit\n";
  std::vector<std::string> arguments = GetParam().arguments;
  arguments.insert(arguments.end(), {"--script", (scratch_ / "script").string()});
  std::vector<std::string> environment = GetParam().environment;
  environment.push_back("HOME=" + (scratch_ / "home").string());
  ProcessRun run = RunOrvik(arguments, environment, {}, scratch_, 120);
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;

  // What the script printed from the line `from` to the line `to` (or the end).
  auto section = [&run](const std::string& from, const std::string& to) {
    size_t start = run.output.find(from + "\n");
    size_t end = to.empty() ? std::string::npos : run.output.find(to + "\n", start);
    return start == std::string::npos ? std::string() : run.output.substr(start, end - start);
  };
  // The options window, titled "User" as the user ID window is, heads its page "General Options.".
  EXPECT_EQ(section("before", "options").find("window \"User\""), std::string::npos) << run.output;
  EXPECT_NE(section("options", "rebuild").find("stringview \"ROTitle1\" text=\"General Options.\""),
            std::string::npos)
      << run.output;
  // Without a server the rebuild leaves the group file as it was and says so; with one it asks.
  const std::string after = section("rebuild", "");
  EXPECT_TRUE(after.find("Not connected: group file left as it was") != std::string::npos ||
              after.find("alert \"Warning\" text=\"") != std::string::npos)
      << run.output;
}

INSTANTIATE_TEST_SUITE_P(Displays, MenuShortcutsTest,
                         ::testing::Values(Display{"Qt", {}, {"QT_QPA_PLATFORM=offscreen"}},
                                           Display{"Headless", {"--headless"}, {}}),
                         [](const ::testing::TestParamInfo<Display>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
