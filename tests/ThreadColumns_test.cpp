// The thread list's columns on a wider main window, headless: the subject column takes the width
// the list gains (the count and author drawn that much further right, more of a long subject
// shown), and a subject still cut carries its whole text as the row's tooltip.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/display/DisplayState.h"
#include "tests/support/GroupFiles.h"
#include "tests/support/ProgramHarness.h"

namespace {

const display::ControlState* Find(const display::ControlState& c, const std::string& name) {
  if (c.name == name) return &c;
  for (const auto& child : c.children) {
    if (const display::ControlState* found = Find(*child, name)) return found;
  }
  return nullptr;
}

struct DrawnRow {
  std::string text;
  std::string toolTip;
  float countLeft = -1;  // where the second string (the count) starts
};

DrawnRow Row(ProgramHarness& program, int index) {
  DrawnRow drawn;
  program.Run("print Orvik\n");  // the rows on the screen are drawn for it
  auto window = program.Display().FindWindow("Orvik");
  if (window == nullptr) return drawn;
  const display::ControlState* list = Find(*window->root, "Thread View");
  if (list == nullptr || !list->rows) return drawn;
  auto row = list->rows->Row(index);
  if (!row) return drawn;
  drawn.text = display::DrawnText(row->drawing);
  drawn.toolTip = display::DrawnToolTip(row->drawing);
  int strings = 0;
  for (const display::DrawCommand& command : row->drawing) {
    if (command.op == display::DrawCommand::Op::kDrawString && ++strings == 2) {
      drawn.countLeft = command.point.x;
    }
  }
  return drawn;
}

TEST(ThreadColumns, TheSubjectTakesTheWidthTheListGainsAndACutOneShowsWholeAsATooltip) {
  const std::string longest(120, 'x');
  const std::string longer =
      "Reading a whole evening's news with one key, and windows you can size";
  const std::string shorter = "Welcome to local.test";
  ProgramHarness program;
  program.WriteDataFile("Subscribed", "1\nlocal.test y\nQX00.ngf\n");
  program.WriteDataFile("QX00.ngf",
                        GroupFileText({
                            {shorter, "ann@example.org", "Mon, 01 Jan 2024", "<a@x>", "1", "0"},
                            {longer, "bob@example.org", "Mon, 01 Jan 2024", "<b@x>", "1", "0"},
                            {longest, "cy@example.org", "Tue, 02 Jan 2024", "<c@x>", "1", "0"},
                        }));
  ASSERT_TRUE(program.Start());
  program.Run("set Orvik Unread 0\nselect Orvik \"Subscribed Groups\" 0\n");

  struct Expected {
    std::string subject;
    std::string toolTip;
  };
  struct Case {
    int width;
    float gain;
    Expected rows[3];
  };
  const Case cases[] = {
      {590,
       0,
       {{shorter, ""},
        {longer.substr(0, 39) + ">", longer},
        {longest.substr(0, 39) + ">", longest}}},
      {900, 310, {{shorter, ""}, {longer, ""}, {std::string(), longest}}},
      {590,
       0,
       {{shorter, ""},
        {longer.substr(0, 39) + ">", longer},
        {longest.substr(0, 39) + ">", longest}}},
  };
  const DrawnRow first = Row(program, 0);
  ASSERT_GT(first.countLeft, 0) << first.text;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    ASSERT_EQ(program.Run("resize Orvik " + std::to_string(c.width) + " 410\n"), "ok\n");
    std::vector<std::string> shownSubjects;
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const DrawnRow row = Row(program, i);
      EXPECT_EQ(row.countLeft, first.countLeft + c.gain);
      EXPECT_EQ(row.toolTip, c.rows[i].toolTip);
      if (!c.rows[i].subject.empty()) {
        EXPECT_EQ(row.text.rfind(c.rows[i].subject + " 1 ", 0), 0u) << row.text;
      } else {
        // Cut further on than at the first size, still cut.
        const size_t cutAt = row.text.find('>');
        ASSERT_NE(cutAt, std::string::npos) << row.text;
        EXPECT_GT(cutAt, 39u);
        EXPECT_LT(cutAt, longest.size());
      }
    }
  }
}

}  // namespace
