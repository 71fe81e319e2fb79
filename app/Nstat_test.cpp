// The status panel made taller shows the lines before its last four above them; the four keep to
// its bottom and keep their names, and made short again it is as it was.
#include "app/Nstat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/interface/HeadlessWindowTest.h"

namespace {

using testing_support::HeadlessWindowTest;
using testing_support::kSettleLimit;

// One shown line of the panel: its name, text and top.
struct PanelLine {
  std::string name;
  std::string text;
  float top;
  bool operator==(const PanelLine&) const = default;
};

void PrintTo(const PanelLine& s, std::ostream* out) {
  *out << s.name << "=\"" << s.text << "\"@" << s.top;
}

class NstatTest : public HeadlessWindowTest {
 protected:
  void SetUp() override {
    HeadlessWindowTest::SetUp();
    panel_ = new Nstat();
    panelId_ = panel_->WindowId();
    panel_->Show();
    ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  }
  void TearDown() override {
    EXPECT_TRUE(BLooper::QuitAndWait(panelId_, kSettleLimit));
    HeadlessWindowTest::TearDown();
  }
  void AddLines(int from, int to) {
    for (int i = from; i <= to; ++i) panel_->NSStat(2, ("m" + std::to_string(i)).c_str());
  }
  bool ResizePanel(int width, int height) {
    display::InputEvent event;
    event.type = display::InputEvent::Type::kResize;
    event.value = width;
    event.value2 = height;
    if (!display::DeliverInput(panelId_, std::move(event))) return false;
    return platform::WaitUntilIdle(kSettleLimit);
  }
  // The panel's lines from top to bottom, as the display has them.
  std::vector<PanelLine> Lines() {
    std::vector<PanelLine> lines;
    auto picture = display_.Window(panelId_);
    if (!picture || !picture->root || picture->root->children.empty()) return lines;
    for (const auto& line : picture->root->children.front()->children) {
      lines.push_back(PanelLine{line->name, line->text, line->frame.top});
    }
    return lines;
  }
  std::shared_ptr<const display::WindowState> Picture() { return display_.Window(panelId_); }

  Nstat* panel_ = nullptr;
  uint64_t panelId_ = 0;
};

TEST_F(NstatTest, ATallerPanelShowsEarlierLinesAboveTheLastFour) {
  AddLines(1, 12);
  const std::vector<PanelLine> first = {{"line1", "i: m9", 3},
                                        {"line2", "i: m10", 15},
                                        {"line3", "i: m11", 27},
                                        {"line4", "i: m12", 39}};
  EXPECT_EQ(Lines(), first);

  // 48 pixels taller: room for four more lines of 12.
  ASSERT_TRUE(ResizePanel(150, 100));
  const std::vector<PanelLine> tall = {{"earlier4", "i: m5", 3},  {"earlier3", "i: m6", 15},
                                       {"earlier2", "i: m7", 27}, {"earlier1", "i: m8", 39},
                                       {"line1", "i: m9", 51},    {"line2", "i: m10", 63},
                                       {"line3", "i: m11", 75},   {"line4", "i: m12", 87}};
  EXPECT_EQ(Lines(), tall);

  // New lines scroll through the earlier ones; the progress bar stays on line 4.
  AddLines(13, 14);
  panel_->NSPer(22);
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  std::vector<PanelLine> now = Lines();
  ASSERT_EQ(now.size(), 8u);
  EXPECT_EQ(now[0], (PanelLine{"earlier4", "i: m7", 3}));
  EXPECT_EQ(now[3], (PanelLine{"earlier1", "i: m10", 39}));
  EXPECT_EQ(now[7], (PanelLine{"line4", "i: Header fetch completed", 87}));

  // Short again: the earlier lines go, the four are back where they started.
  ASSERT_TRUE(ResizePanel(150, 52));
  now = Lines();
  ASSERT_EQ(now.size(), 4u);
  EXPECT_EQ(now[0], (PanelLine{"line1", "i: m11", 3}));
  EXPECT_EQ(now[3], (PanelLine{"line4", "i: Header fetch completed", 39}));
}

// A panel taller than a few lines, and wider, before there are lines to show: the earlier lines
// are empty, as wide as lines 1 to 3, and fill as lines come.
TEST_F(NstatTest, EarlierLinesAreAsWideAsTheOthersAndFillAsLinesCome) {
  ASSERT_TRUE(ResizePanel(350, 76));  // two more lines
  auto picture = Picture();
  ASSERT_NE(picture, nullptr);
  const auto& lines = picture->root->children.front()->children;
  ASSERT_EQ(lines.size(), 6u);
  for (const auto& line : lines) {
    SCOPED_TRACE(line->name);
    EXPECT_EQ(line->text, "");
    EXPECT_EQ(line->frame.left, 3);
    EXPECT_EQ(line->frame.right, line->name == "line4" ? 355 : 345);
  }
  AddLines(1, 5);
  std::vector<PanelLine> now = Lines();
  ASSERT_EQ(now.size(), 6u);
  EXPECT_EQ(now[0], (PanelLine{"earlier2", "", 3}));
  EXPECT_EQ(now[1], (PanelLine{"earlier1", "i: m1", 15}));
  EXPECT_EQ(now[5], (PanelLine{"line4", "i: m5", 63}));
}

}  // namespace
