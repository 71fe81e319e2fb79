// The About and Help boxes reached from the "Help" menu, and "Orvik Home" opening the README.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/AboutText.h"
#include "platform/app/Roster.h"
#include "tests/support/ProgramHarness.h"

namespace {

// Records what the program asks to open instead of starting a browser.
class RecordingLauncher : public Launcher {
 public:
  explicit RecordingLauncher(bool succeeds) : succeeds_(succeeds) {}
  bool Open(const std::string& target) override {
    std::lock_guard<std::mutex> lock(mutex_);
    opened_.push_back(target);
    return succeeds_;
  }
  std::vector<std::string> Opened() {
    std::lock_guard<std::mutex> lock(mutex_);
    return opened_;
  }

 private:
  bool succeeds_;
  std::mutex mutex_;
  std::vector<std::string> opened_;
};

class LauncherInUse {
 public:
  explicit LauncherInUse(Launcher* launcher) { SetLauncher(launcher); }
  ~LauncherInUse() { SetLauncher(nullptr); }
};

TEST(AboutBoxes, HelpMenuItemsShowTheBoxesAndOrvikHomeOpensTheReadme) {
  // The test program runs from the build folder: the README is the source tree's.
  const std::string readme = std::string(ORVIK_SOURCE_DIR) + "/README.md";
  ASSERT_EQ(OrvikHomeDocument(), readme);
  struct Case {
    const char* item;
    const char* answer;
    bool launcherWorks;
    const char* title;
    const char* text;
    bool opensHome;
  };
  const Case cases[] = {
      {"About Orvik", "Done.", true, "About Orvik", STR_ABOUT, false},
      {"About Orvik", "Orvik Home", true, "About Orvik", STR_ABOUT, true},
      {"Using Orvik", "Done.", true, "Orvik Help", STR_HELP, false},
      {"Using Orvik", "Orvik Home", true, "Orvik Help", STR_HELP, true},
      // No browser to be had: nothing further happens and nothing is shown.
      {"About Orvik", "Orvik Home", false, "About Orvik", STR_ABOUT, true},
      {"Using Orvik", "Orvik Home", false, "Orvik Help", STR_HELP, true},
  };
  ProgramHarness program;
  ASSERT_TRUE(program.Start());
  size_t shown = program.Display().Alerts().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " / " + c.answer + (c.launcherWorks ? "" : " / no browser"));
    RecordingLauncher launcher(c.launcherWorks);
    LauncherInUse inUse(&launcher);
    std::string out = program.Run(std::string("alert \"") + c.answer + "\"\nmenu Orvik Help \"" +
                                  c.item + "\"\n");
    EXPECT_EQ(out, "ok\nok\n");

    auto alerts = program.Display().Alerts();
    ASSERT_EQ(alerts.size(), shown + 1);  // the box, and no message after it
    shown = alerts.size();
    const display::AlertRecord& box = alerts.back();
    EXPECT_EQ(box.title, c.title);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"Orvik Home", "Done."}));
    ASSERT_GE(box.answer, 0);
    EXPECT_EQ(box.buttons[box.answer], c.answer);
    EXPECT_EQ(launcher.Opened(),
              c.opensHome ? std::vector<std::string>{readme} : std::vector<std::string>{});
  }
  EXPECT_TRUE(program.Running());
  EXPECT_TRUE(program.Quit());
}

// The About box waits on the application's thread; the main window goes on answering meanwhile.
TEST(AboutBoxes, MainWindowStaysUsableWhileTheAboutBoxWaits) {
  RecordingLauncher launcher(true);
  LauncherInUse inUse(&launcher);
  ProgramHarness program;
  ASSERT_TRUE(program.Start());
  EXPECT_EQ(program.Run("menu Orvik Help \"About Orvik\"\n"), "ok\n");
  auto alerts = program.Display().Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].answer, -1);  // still waiting

  // The main window still handles its menu: the Help box opens beside the waiting About box.
  EXPECT_EQ(program.Run("menu Orvik Help \"Using Orvik\"\n"), "ok\n");
  alerts = program.Display().Alerts();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[1].title, "Orvik Help");

  EXPECT_EQ(program.Run("alert Done.\nalert Done.\n"), "ok\nok\n");
  alerts = program.Display().Alerts();
  ASSERT_EQ(alerts.size(), 2u);
  for (const auto& alert : alerts) {
    ASSERT_GE(alert.answer, 0) << alert.title;
    EXPECT_EQ(alert.buttons[alert.answer], "Done.") << alert.title;
  }
  EXPECT_TRUE(launcher.Opened().empty());
  EXPECT_TRUE(program.Quit());
}

}  // namespace
