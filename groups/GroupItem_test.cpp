/*
 * Checks a group row through the drawing commands it issues rather than through pixels.
 * RecordingView collects the commands in a list, and ColorOf walks that list in order to find
 * which high colour was set when a given string was drawn. The tests build an item, draw it into
 * such a view and compare strings, colours and the pen position.
 */
#include "groups/GroupItem.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/display/DisplayState.h"
#include "platform/interface/View.h"

namespace {

using Op = display::DrawCommand::Op;

// A view that records what an item draws into it.
class RecordingView : public BView {
 public:
  RecordingView() : BView(BRect(0, 0, 200, 100), "list", B_FOLLOW_NONE, B_WILL_DRAW) {
    SetRecordTarget(&drawing);
  }
  // The list is a member, destroyed after this body but before the BView base, so the view must
  // let go of it here.
  ~RecordingView() override { SetRecordTarget(nullptr); }
  display::DrawList drawing;
};

bool SameColor(rgb_color a, rgb_color b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The colour in force when `text` was drawn.
rgb_color ColorOf(const display::DrawList& drawing, const std::string& text) {
  rgb_color high{};
  for (const auto& command : drawing) {
    // The first match ends the walk, so a string drawn twice reports the colour of its first
    // drawing.
    if (command.op == Op::kSetHighColor) high = command.color;
    if (command.op == Op::kDrawString && command.text == text) return high;
  }
  ADD_FAILURE() << "nothing drew " << text;
  return high;
}

TEST(GroupItemTest, CopiesItsStrings) {
  std::string text = "comp.os ";
  std::string marker = "*";
  GroupItem item(text.c_str(), marker.c_str());
  // Overwriting the sources in place would show through in an item that had kept only their
  // pointers.
  text[0] = 'X';
  marker[0] = 'Y';
  EXPECT_STREQ(item.Text(), "comp.os ");
  EXPECT_STREQ(item.Marker(), "*");
}

TEST(GroupItemTest, DrawsTextThenMarkerInTheirColours) {
  GroupItem item("comp.os ", "*");
  RecordingView view;
  item.DrawItem(&view, BRect(0, 16, 200, 31), true);
  ASSERT_FALSE(view.drawing.empty());
  EXPECT_EQ(view.drawing.front().op, Op::kSetHighColor);
  EXPECT_TRUE(SameColor(view.drawing.front().color, make_color(255, 255, 255)));
  EXPECT_EQ(display::DrawnText(view.drawing), "comp.os  *");
  EXPECT_TRUE(SameColor(ColorOf(view.drawing, "comp.os "), make_color(0, 0, 180)));
  EXPECT_TRUE(SameColor(ColorOf(view.drawing, "*"), make_color(180, 0, 0)));
  for (const auto& command : view.drawing) {
    if (command.op == Op::kDrawString && command.text == "comp.os ") {
      // From the frame (0, 16, 200, 31): x is 0 + 6 and y is 31 - 2.
      EXPECT_EQ(command.point.x, 6);
      EXPECT_EQ(command.point.y, 29);
    }
  }
}

TEST(GroupItemTest, SelectedDrawsWhiteOnBlue) {
  GroupItem item("comp.os ", "m");
  item.Select();
  RecordingView view;
  item.DrawItem(&view, BRect(0, 0, 200, 15), true);
  // The redraw is complete here too, yet the selection's fill comes first and no white one is
  // made.
  EXPECT_TRUE(SameColor(view.drawing.front().color, make_color(170, 180, 240)));
  EXPECT_TRUE(SameColor(ColorOf(view.drawing, "comp.os "), make_color(255, 255, 255)));
  EXPECT_TRUE(SameColor(ColorOf(view.drawing, "m"), make_color(255, 255, 255)));
}

// In the main window the item shows its group's unread count: a number after the marker, and a
// group with nothing unread in paler colours; lists without counts draw as before.
TEST(GroupItemTest, UnreadCountIsDrawnAfterTheMarkerAndAllReadStandsBack) {
  struct Case {
    int64_t unread;
    const char* drawn;
    rgb_color text;
    rgb_color marker;
  };
  // A count of -1 keeps the full colours, 0 turns them pale without a number, and 12 adds "(12)".
  const Case table[] = {
      {GroupItem::kNoCount, "comp.os  *", make_color(0, 0, 180), make_color(180, 0, 0)},
      {0, "comp.os  *", make_color(140, 140, 175), make_color(185, 140, 140)},
      {12, "comp.os  * (12)", make_color(0, 0, 180), make_color(180, 0, 0)},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.unread);
    GroupItem item("comp.os ", "*");
    item.SetUnreadCount(c.unread);
    RecordingView view;
    item.DrawItem(&view, BRect(0, 16, 200, 31), true);
    EXPECT_EQ(display::DrawnText(view.drawing), c.drawn);
    EXPECT_TRUE(SameColor(ColorOf(view.drawing, "comp.os "), c.text));
    EXPECT_TRUE(SameColor(ColorOf(view.drawing, "*"), c.marker));
    // Looked up only when a number is drawn, since ColorOf fails the test for a string it cannot
    // find.
    if (c.unread > 0) EXPECT_TRUE(SameColor(ColorOf(view.drawing, "(12)"), make_color(0, 120, 0)));
  }
}

}  // namespace
