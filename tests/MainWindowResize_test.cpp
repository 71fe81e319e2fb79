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

}  // namespace
