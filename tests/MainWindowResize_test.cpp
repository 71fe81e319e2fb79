// The main window and the status panel resized through the script driver, as a user drags their
// borders: the lists grow, the labels keep above their columns (the subject's widening, the
// others moving right with it), the buttons keep to the bottom corners, and neither window gets
// smaller than its first size.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "platform/display/DisplayState.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/TimeScale.h"

namespace {

// Every control of a picture by name, and by "name@label" for the same-named buttons.
std::map<std::string, BRect> Frames(const display::ControlState& root) {
  std::map<std::string, BRect> frames;
  std::function<void(const display::ControlState&)> walk = [&](const display::ControlState& c) {
    if (!c.name.empty()) {
      frames.emplace(c.name, c.frame);
      if (!c.label.empty()) frames.emplace(c.name + "@" + c.label, c.frame);
    }
    for (const auto& child : c.children) walk(*child);
  };
  walk(root);
  return frames;
}

class MainWindowResize : public ::testing::Test {
 protected:
  std::shared_ptr<const display::WindowState> Window(const char* title) {
    return program_.Display().FindWindow(title);
  }
  ProgramHarness program_;
};

TEST_F(MainWindowResize, ListsGrowLabelsFollowTheirColumnsAndButtonsKeepToTheBottomCorners) {
  ASSERT_TRUE(program_.Start());
  auto before = Window("Orvik");
  ASSERT_NE(before, nullptr);
  EXPECT_TRUE(before->resizable);
  EXPECT_EQ(before->frame, BRect(40, 50, 630, 460));
  const auto first = Frames(*before->root);

  constexpr float kWider = 210, kTaller = 150;
  EXPECT_EQ(program_.Run("resize Orvik 800 560\n"), "ok\n");
  auto after = Window("Orvik");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->frame, BRect(40, 50, 840, 610));
  const auto now = Frames(*after->root);

  // How each side moves, in parts of the growth: 0 stays, 1 moves with the window's edge.
  struct Case {
    const char* control;
    int left, top, right, bottom;
  };
  const Case cases[] = {
      {"view", 0, 0, 1, 1},
      {"Full Menu Bar", 0, 0, 1, 0},
      {"label1", 0, 0, 0, 0},
      {"label2", 0, 0, 1, 0},
      {"count", 1, 0, 1, 0},
      {"label3", 1, 0, 1, 0},
      {"Subscribed", 0, 0, 0, 1},
      {"Subscribed Groups", 0, 0, 0, 1},
      {"Threads", 0, 0, 1, 1},
      {"Thread View", 0, 0, 1, 1},
      {"Unread", 0, 1, 0, 1},
      {"KpButton", 0, 1, 0, 1},
      {"MaButton@Sent", 0, 1, 0, 1},
      {"NArt_butn", 1, 1, 1, 1},
      {"MaButton@Update All", 1, 1, 1, 1},
      {"MgButton", 1, 1, 1, 1},
      {"MVButton", 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    ASSERT_EQ(first.count(c.control), 1u);
    ASSERT_EQ(now.count(c.control), 1u);
    const BRect was = first.at(c.control);
    const BRect expected(was.left + c.left * kWider, was.top + c.top * kTaller,
                         was.right + c.right * kWider, was.bottom + c.bottom * kTaller);
    EXPECT_EQ(now.at(c.control), expected);
  }
  EXPECT_EQ(program_.Run("resize Orvik 100 100\n"), "ok\n");
  auto least = Window("Orvik");
  EXPECT_EQ(least->frame, BRect(40, 50, 630, 460)) << "never below the first size";
  EXPECT_EQ(Frames(*least->root), first) << "back at the first size, every control is back";
}

TEST_F(MainWindowResize, TheStatusPanelWidensItsLinesAndStartsClearOfTheMainWindow) {
  ASSERT_TRUE(program_.Start());
  auto main = Window("Orvik");
  auto panel = Window("NStat");
  ASSERT_NE(main, nullptr);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->resizable);
  EXPECT_TRUE(panel->floating);
  // The panel lies beside the main window, not over its title bar above the frame's top.
  EXPECT_GT(panel->frame.left, main->frame.right);
  EXPECT_GE(panel->frame.top, main->frame.top);

  const auto first = Frames(*panel->root);
  EXPECT_EQ(program_.Run("resize NStat 450 52\n"), "ok\n");
  const auto wide = Frames(*Window("NStat")->root);
  for (const char* line : {"line1", "line2", "line3", "line4"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(wide.at(line).Width(), first.at(line).Width() + 300);
    EXPECT_EQ(wide.at(line).top, first.at(line).top);
  }
  // The lines it showed are still there.
  EXPECT_NE(program_.Run("status\n").find("Orvik 1.0b Initialising."), std::string::npos);
}

// The other windows that can be resized, opened through the program as a user opens them: each is
// never smaller than its first size, and each control keeps to the sides its layout gives it.
TEST_F(MainWindowResize, TheControlWindowsAndTheArchiveViewerFollowTheirControlsResizingModes) {
  program_.WriteDataFile("NewsGroups", "grp.one 10 1 y\ngrp.two 10 1 y\n");
  program_.WriteDataFile("Subscribed", "1\ngrp.one y\nQX00.ngf\n");
  program_.WriteDataFile("QX00.ngf", "990101 010000\n");
  program_.WriteDataFile("Killfile", "ann@x\n000000\n1\n");
  ASSERT_TRUE(program_.MakeDataFolder("kept"));
  program_.WriteDataFile("kept/qxKept-0",
                         "From: Ann <ann@example.org> \nNewsgroups: grp.one \nSubject: Kept \n"
                         "Date: Mon, 2 Feb 2026 10:00:00 +0000 \nMessage-ID: <k1@x> \n. \n"
                         "The body. \n  \n");
  ASSERT_TRUE(program_.Start());
  // Which sides of a control move with the window's edges, as the digits of "LTRB".
  struct Side {
    const char* control;
    const char* moves;
  };
  struct Case {
    std::string open;
    const char* title;
    const char* close;
    std::vector<Side> sides;
  };
  const Case cases[] = {
      {"menu Orvik Pest-Control \"Killfile Control\"\n",
       "Config",
       "click Config QButton\n",
       {{"Troll", "0010"},
        {"KButton", "0010"},
        {"scroll_kill", "0011"},
        {"KillFile", "0011"},
        {"RButton", "0111"},
        {"ExpressionsCaption", "0101"},
        {"scroll_filter", "0111"},
        {"Bad", "0111"},
        {"EButton", "0101"},
        {"QButton", "1111"}}},
      {"menu Orvik Config \"Groups control\"\n" + WaitLine(30),
       "Config",
       "click Config CButton\n",
       {{"Findgroup", "0010"},
        {"FButton", "1010"},
        {"NButton", "1010"},
        {"All Groups", "0001"},
        {"Sub'd Groups", "0011"},
        {"SButton", "0101"},
        {"UButton", "0101"},
        {"CButton", "1111"},
        {"AButton", "1111"}}},
      {"click Orvik KpButton\ninvoke Orvik \"Thread View\" 0\n",
       "Orvik-Reader",
       "click Orvik-Reader QButton\n",
       {{"Sentdate", "0000"},
        {"Name", "0010"},
        {"Subject", "0010"},
        {"scroll_body", "0011"},
        {"Body", "0011"},
        {"BButton", "0101"},
        {"KButton", "0101"},
        {"QButton", "1111"}}},
  };
  constexpr float kWider = 150, kTaller = 120;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open);
    program_.Run(c.open);
    auto before = Window(c.title);
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(before->resizable);
    const BRect frame = before->frame;
    const auto first = Frames(*before->root);
    const std::string size = std::to_string(static_cast<int>(frame.Width() + kWider)) + " " +
                             std::to_string(static_cast<int>(frame.Height() + kTaller));
    EXPECT_EQ(program_.Run(std::string("resize ") + c.title + " " + size + "\n"), "ok\n");
    auto after = Window(c.title);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->frame.Width(), frame.Width() + kWider);
    const auto now = Frames(*after->root);
    for (const Side& side : c.sides) {
      SCOPED_TRACE(side.control);
      ASSERT_EQ(first.count(side.control), 1u);
      const BRect was = first.at(side.control);
      const auto moves = [&](int i) { return static_cast<float>(side.moves[i] - '0'); };
      EXPECT_EQ(now.at(side.control),
                BRect(was.left + moves(0) * kWider, was.top + moves(1) * kTaller,
                      was.right + moves(2) * kWider, was.bottom + moves(3) * kTaller));
    }
    EXPECT_EQ(program_.Run(std::string("resize ") + c.title + " 10 10\n"), "ok\n");
    EXPECT_EQ(Window(c.title)->frame, frame) << "never below the first size";
    program_.Run(c.close);
  }
}

}  // namespace
