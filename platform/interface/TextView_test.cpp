/*
 * Checks a text view through its public calls: how runs of colour split, join and shift as text is
 * styled and edited, how offsets map to lines, and what keys do to the text and the caret. Except
 * in the last test the view has no window and is called directly; that test delivers an input
 * event through a window and reads the picture made for the display. Offsets count bytes, so a
 * two-byte UTF-8 character takes up two of them. The table tests rebuild the view before every
 * case, so no case depends on the one before it.
 */
#include "platform/interface/TextView.h"

#include <gtest/gtest.h>

#include "platform/interface/HeadlessWindowTest.h"
#include "platform/interface/InterfaceDefs.h"

namespace {

using display::InputEvent;

const rgb_color kBlack = make_color(0, 0, 0);
const rgb_color kRed = make_color(200, 0, 0);

rgb_color ColorAt(const BTextView& view, int32_t offset) {
  rgb_color color;
  view.GetFontAndColor(offset, nullptr, &color);
  return color;
}

// "aaa bbb ccc" with "bbb" in red.
class TextViewRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This has to come before the styling below: text that isn't stylable would turn red as a
    // whole instead of from 4 to 7. Some tests call SetUp again to get the same start back between
    // cases.
    view_.SetStylable(true);
    view_.SetText("aaa bbb ccc");
    view_.SetFontAndColor(4, 7, nullptr, B_FONT_ALL, &kRed);
  }
  // Offsets at which the text turns red and back, as the runs say.
  std::pair<int32_t, int32_t> RedSpan() const {
    // -1 stands for not found, so text without red gives {-1, -1}. Only the first red stretch is
    // reported.
    int32_t start = -1, end = -1;
    // Runs one step past the last character, where red is false, so that a red stretch reaching
    // the end of the text still gets its end. With "bbb" red the result is {4, 7}.
    for (int32_t i = 0; i <= view_.TextLength(); ++i) {
      bool red = i < view_.TextLength() && ColorAt(view_, i) == kRed;
      if (red && start < 0) start = i;
      if (!red && start >= 0 && end < 0) end = i;
    }
    return {start, end};
  }
  BTextView view_{BRect(0, 0, 200, 100), "text", BRect(0, 0, 200, 100)};
};

TEST_F(TextViewRunsTest, StylingMakesRunsOverTheRange) {
  EXPECT_EQ(RedSpan(), std::make_pair(4, 7));
  auto runs = view_.Runs();
  // An assertion that stops the test, because the lines below index three runs. The finish of a
  // range is exclusive: offset 7, the space after "bbb", already starts the third run.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].offset, 0);
  EXPECT_EQ(runs[1].offset, 4);
  EXPECT_EQ(runs[2].offset, 7);
}

// Styling touches only the runs of its range and their neighbours: ranges styled over, beside
// and across the red run leave one run per stretch of one colour.
TEST_F(TextViewRunsTest, StylingJoinsRunsOfOneColourAroundTheRange) {
  const rgb_color blue = make_color(0, 0, 200);
  struct Case {
    const char* what;
    int32_t start, finish;
    const rgb_color* colour;
    std::vector<int32_t> offsets;  // of the runs afterwards
  };
  // "up to the run" reddens 0 to 4, which meets the red from 4 to 7, so one red run is left at 0
  // and the old colour resumes at 7. "inside the run" cuts the red at 5 and 6, giving black, red,
  // blue, red and black at 0, 4, 5, 6 and 7.
  const Case cases[] = {
      {"the run again", 4, 7, &kRed, {0, 4, 7}},
      {"up to the run", 0, 4, &kRed, {0, 7}},
      {"on from the run", 7, 11, &kRed, {0, 4}},
      {"the run back", 4, 7, &kBlack, {0}},
      {"across the run", 2, 9, &blue, {0, 2, 9}},
      {"inside the run", 5, 6, &blue, {0, 4, 5, 6, 7}},
      {"everything", 0, 11, &kBlack, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before may have left the start of the text red or blue. Emptying the text and
    // setting black first keeps that colour out of the next case.
    view_.SetText("");
    view_.SetFontAndColor(nullptr, B_FONT_ALL, &kBlack);
    SetUp();
    view_.SetFontAndColor(c.start, c.finish, nullptr, B_FONT_ALL, c.colour);
    std::vector<int32_t> offsets;
    for (const text_run& run : view_.Runs()) offsets.push_back(run.offset);
    EXPECT_EQ(offsets, c.offsets);
    // Offsets alone can't tell the colours apart: styling the run again leaves the same {0, 4, 7}
    // as doing nothing.
    EXPECT_TRUE(ColorAt(view_, c.start) == *c.colour);
  }
}

TEST_F(TextViewRunsTest, RunsMoveWithTextInsertedOrDeletedBeforeThem) {
  struct Case {
    const char* what;
    std::function<void(BTextView&)> edit;
    const char* text;
    std::pair<int32_t, int32_t> red;
  };
  // Text inserted at offset 7, right where the red ends, joins the run before it, so the red grows
  // to {4, 8}. Deleting 2 to 5 removes "a b": two of the red letters remain and now start at 2,
  // giving {2, 4}. Deleting exactly 4 to 7 must leave no empty red run behind.
  const Case cases[] = {
      {"insert at start", [](BTextView& v) { v.Insert(0, "XX", 2); }, "XXaaa bbb ccc", {6, 9}},
      {"insert before run", [](BTextView& v) { v.Insert(3, "--", 2); }, "aaa-- bbb ccc", {6, 9}},
      {"insert at end of run", [](BTextView& v) { v.Insert(7, "b", 1); }, "aaa bbbb ccc", {4, 8}},
      {"insert after run", [](BTextView& v) { v.Insert(9, "!", 1); }, "aaa bbb c!cc", {4, 7}},
      {"insert inside run", [](BTextView& v) { v.Insert(5, "zz", 2); }, "aaa bzzbb ccc", {4, 9}},
      {"delete before run", [](BTextView& v) { v.Delete(0, 2); }, "a bbb ccc", {2, 5}},
      {"delete after run", [](BTextView& v) { v.Delete(8, 11); }, "aaa bbb ", {4, 7}},
      {"delete into run", [](BTextView& v) { v.Delete(2, 5); }, "aabb ccc", {2, 4}},
      {"delete out of run", [](BTextView& v) { v.Delete(6, 9); }, "aaa bbcc", {4, 6}},
      {"delete the run", [](BTextView& v) { v.Delete(4, 7); }, "aaa  ccc", {-1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.edit(view_);
    EXPECT_EQ(std::string(view_.Text()), c.text);
    EXPECT_EQ(RedSpan(), c.red);
    // The first run has to stay at 0 whatever the edit, or the text before it would have no style.
    EXPECT_EQ(view_.Runs().front().offset, 0);
  }
}

TEST_F(TextViewRunsTest, SetTextDropsTheRuns) {
  view_.SetText("plain again");
  EXPECT_EQ(view_.Runs().size(), 1u);
  // Offset 5 lay inside the red run of the old text, so a run that outlived SetText would show
  // here.
  EXPECT_EQ(ColorAt(view_, 5), kBlack);
}

TEST(TextViewTest, LinesAreCountedByLineFeeds) {
  BTextView view(BRect(0, 0, 200, 100), "text", BRect(0, 0, 200, 100));
  EXPECT_EQ(view.CountLines(), 1);
  view.SetText("one\ntwo\n\nfour");
  // The lines start at 0, 4, 8 and 9; the third is empty, between two line feeds. A line number
  // past the last, such as 9 below, gives the end of the text, 13.
  EXPECT_EQ(view.CountLines(), 4);
  EXPECT_EQ(view.LineAt(5), 1);
  EXPECT_EQ(view.OffsetAt(3), 9);
  EXPECT_EQ(view.OffsetAt(9), view.TextLength());
  char buffer[32];
  view.GetText(4, 100, buffer);  // clamped to the text
  EXPECT_STREQ(buffer, "two\n\nfour");
  view.GetText(8, 3, buffer);
  EXPECT_STREQ(buffer, "\nfo");
}

TEST(TextViewTest, WithoutStylableTextTheWholeTextTakesTheStyle) {
  BTextView view(BRect(0, 0, 200, 100), "text", BRect(0, 0, 200, 100));
  view.SetText("abc def");
  view.SetFontAndColor(0, 2, nullptr, B_FONT_ALL, &kRed);
  EXPECT_EQ(view.Runs().size(), 1u);
  // Offset 5 lies outside the range from 0 to 2 that was asked for, so red here shows that the
  // range was ignored.
  EXPECT_EQ(ColorAt(view, 5), kRed);
}

// Types the key into the view as its window does.
void Press(BTextView& view, const std::string& bytes) {
  // The length is passed explicitly, as KeyDown takes a byte count and not a terminated string.
  view.KeyDown(bytes.data(), static_cast<int32_t>(bytes.size()));
}

int32_t Caret(const BTextView& view) {
  int32_t start = 0, finish = 0;
  view.GetSelection(&start, &finish);
  // A caret is an empty selection. Real selections give -1, so a test that expects an offset also
  // checks that nothing is left selected.
  return start == finish ? start : -1;
}

TEST(TextViewKeysTest, TypingReplacesTheSelectionAndBackspaceTakesWholeCharacters) {
  BTextView view(BRect(0, 0, 200, 100), "body", BRect(0, 0, 200, 100));
  view.SetText("ab\ncd");
  view.Select(1, 1);
  Press(view, "X");
  EXPECT_STREQ(view.Text(), "aXb\ncd");
  EXPECT_EQ(Caret(view), 2);
  view.Select(0, 3);
  // Three selected bytes give way to one character of two bytes, which puts the caret at 2. The
  // Backspace that follows must remove both bytes, or half a character would stay in the text.
  Press(view, "\xC3\xA9");  // é
  EXPECT_STREQ(view.Text(), "\xC3\xA9\ncd");
  EXPECT_EQ(Caret(view), 2);
  Press(view, std::string(1, B_BACKSPACE));
  EXPECT_STREQ(view.Text(), "\ncd");
  EXPECT_EQ(Caret(view), 0);
  Press(view, std::string(1, B_BACKSPACE));  // nothing before the caret
  EXPECT_STREQ(view.Text(), "\ncd");
  for (char key : {B_TAB, B_RETURN}) Press(view, std::string(1, key));
  EXPECT_STREQ(view.Text(), "\t\n\ncd");
  view.Select(3, 5);
  Press(view, std::string(1, B_BACKSPACE));  // a selection goes whole
  EXPECT_STREQ(view.Text(), "\t\n\n");
}

// The keys that move the caret, from a caret at `from`, in "one\ntwo words\nx\n\xC3\xA9t\xC3\xA9".
TEST(TextViewKeysTest, KeysMoveTheCaretByCharactersAndLines) {
  // The lines start at 0, 4, 14 and 16, and the text ends at 21. The last line holds a two-byte
  // character at 16, "t" at 18 and another two-byte character at 19.
  const std::string text = "one\ntwo words\nx\n\xC3\xA9t\xC3\xA9";
  struct Case {
    int32_t from;
    char key;
    int32_t caret;
  };
  // From 12, column 8 of the second line, Down finds only "x" on the next line and stops at 15,
  // its end. Up from 19 also lands on 15, for the same reason.
  const Case cases[] = {
      {2, B_LEFT_ARROW, 1},    {0, B_LEFT_ARROW, 0},   {2, B_RIGHT_ARROW, 3},
      {16, B_RIGHT_ARROW, 18},  // over a two-byte character
      {18, B_LEFT_ARROW, 16},  {2, B_DOWN_ARROW, 6},   {6, B_UP_ARROW, 2},
      {12, B_DOWN_ARROW, 15},                           // the next line is shorter: its end
      {9, B_DOWN_ARROW, 15},   {16, B_DOWN_ARROW, 21},  // the last line: the text's end
      {2, B_UP_ARROW, 0},                               // the first line: the text's start
      {19, B_UP_ARROW, 15},    {8, B_HOME, 4},         {8, B_END, 13},
      {18, B_END, 21},         {21, B_HOME, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " key " << int(c.key));
    BTextView view(BRect(0, 0, 200, 100), "body", BRect(0, 0, 200, 100));
    view.SetText(text.c_str());
    view.Select(c.from, c.from);
    Press(view, std::string(1, c.key));
    EXPECT_EQ(Caret(view), c.caret);
    EXPECT_EQ(view.Text(), text);
  }
}

// A page turns by the lines the view shows but one; Space in read-only text turns one too, and
// read-only text takes no typing.
TEST(TextViewKeysTest, PageKeysTurnAPageAndReadOnlyTextTakesNoTyping) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(100 + i) + "\n";
  BTextView view(BRect(0, 0, 200, 100), "body", BRect(0, 0, 200, 100));
  view.SetText(text.c_str());
  view.MakeEditable(false);
  view.Select(view.OffsetAt(10) + 2, view.OffsetAt(10) + 2);
  Press(view, std::string(1, B_PAGE_DOWN));
  // The page is measured from the first turn rather than written down as a number, and the later
  // turns are checked against it.
  const int32_t page = view.LineAt(Caret(view)) - 10;
  EXPECT_GT(page, 1);
  EXPECT_LT(page, 100 / 10);  // fewer lines than the view holds at ten pixels a line
  EXPECT_EQ(Caret(view), view.OffsetAt(10 + page) + 2);
  Press(view, " ");
  EXPECT_EQ(Caret(view), view.OffsetAt(10 + 2 * page) + 2);
  Press(view, std::string(1, B_PAGE_UP));
  EXPECT_EQ(Caret(view), view.OffsetAt(10 + page) + 2);
  Press(view, "x");
  EXPECT_EQ(view.Text(), text);
  view.Select(view.OffsetAt(99), view.OffsetAt(99));
  Press(view, std::string(1, B_PAGE_DOWN));
  EXPECT_EQ(Caret(view), view.TextLength());
}

class TextViewWindowTest : public testing_support::HeadlessWindowTest {};

// Typing in an editable view replaces only what changed, so the styles of the rest stay.
TEST_F(TextViewWindowTest, TypingKeepsTheRunsOfTheTextAround) {
  auto* view = new BTextView(BRect(0, 0, 300, 200), "body", BRect(0, 0, 300, 200));
  view->SetStylable(true);
  view->SetText("aaa bbb ccc");
  view->SetFontAndColor(4, 7, nullptr, B_FONT_ALL, &kRed);
  window_->AddChild(view);
  Show();
  InputEvent typing;
  typing.type = InputEvent::Type::kSetText;
  typing.controlId = view->ViewId();
  // The event carries the whole new text, not just the typed character. The view has to find that
  // one character was added in front, which moves the red from 4 to 7 on to 5 to 8.
  typing.text = ">aaa bbb ccc";
  ASSERT_TRUE(Deliver(typing));
  const display::ControlState* shown = Shown(view);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text, ">aaa bbb ccc");
  ASSERT_EQ(shown->runs.size(), 3u);
  EXPECT_EQ(shown->runs[1].offset, 5);
  EXPECT_EQ(shown->runs[1].color, kRed);
  EXPECT_EQ(shown->runs[2].offset, 8);

  // A read-only view takes no typing.
  ASSERT_TRUE(window_->Lock());
  // The view now belongs to a window, so its state is changed under the window's lock. Releasing
  // the lock lets the change reach the picture read below.
  view->MakeEditable(false);
  window_->Unlock();
  typing.text = "replaced";
  // Delivery still succeeds here; it is the view that leaves its text alone.
  ASSERT_TRUE(Deliver(typing));
  EXPECT_EQ(Shown(view)->text, ">aaa bbb ccc");
  EXPECT_FALSE(Shown(view)->editable);
}

}  // namespace
