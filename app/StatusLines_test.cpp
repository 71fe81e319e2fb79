/*
 * Pins down the text rules and the scrolling of the status panel's log, with no window involved.
 * The first tests call the two composing functions directly; the later ones drive a StatusLog
 * through Add and SetProgress and read it back through Line, Lines and Earlier. Each log test
 * builds its own log, so no state passes between tests.
 */
#include "app/StatusLines.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(StatusLinesTest, PrefixByKind) {
  struct Case {
    int kind;
    const char* expected;
  };
  // Only 0 and 1 have prefixes of their own; 3 and -1 show that other kinds fall back to the
  // information prefix.
  for (const Case& c : {Case{0, "c> GROUP comp.lang.c"}, Case{1, "s< GROUP comp.lang.c"},
                        Case{2, "i: GROUP comp.lang.c"}, Case{3, "i: GROUP comp.lang.c"},
                        Case{-1, "i: GROUP comp.lang.c"}}) {
    EXPECT_EQ(ComposeStatusLine(c.kind, "GROUP comp.lang.c"), c.expected) << c.kind;
  }
  EXPECT_EQ(ComposeStatusLine(2, ""), "i: ");
}

TEST(StatusLinesTest, LongTextIsCutToTheLineLimit) {
  std::string text(200, 'x');
  // The repeating alphabet makes a cut taken from the wrong place visible, which a run of one
  // letter would hide.
  for (int i = 0; i < 200; ++i) text[i] = static_cast<char>('a' + i % 26);
  std::string line = ComposeStatusLine(1, text);
  EXPECT_EQ(line.size(), kStatusLineMax);
  EXPECT_EQ(line, "s< " + text.substr(0, kStatusLineMax - 3));

  // The boundary: 149 less the 3-character prefix leaves 146 characters, which must pass whole.
  std::string exact(kStatusLineMax - 3, 'y');
  EXPECT_EQ(ComposeStatusLine(0, exact), "c> " + exact);
}

TEST(StatusLinesTest, ProgressMarkerMovesAlongTheBarWithItsNumber) {
  struct Case {
    int step;
    std::string expected;
  };
  // The opening bar is at index 9 and the closing one at 30, so steps 0 and 21 mark a bar that is
  // already there. Step 20 marks index 29, the last dash; the percentage stops at 20 * 5 = 100.
  const Case cases[] = {
      {0, "Progress |--------------------|0%"},
      {1, "Progress ||-------------------|5%"},
      {10, "Progress |---------|----------|50%"},
      {20, "Progress |-------------------||100%"},
      {21, "Progress |--------------------|100%"},
      {22, "i: Header fetch completed"},
      {INT_MAX, "i: Header fetch completed"},
      // Nothing is marked before the first step.
      {-1, "Progress |--------------------|0%"},
      {INT_MIN, "Progress |--------------------|0%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressLine(c.step), c.expected) << "step " << c.step;
  }
}

// A message that ends in a line feed once drew a second, empty line over the panel's line above.
TEST(StatusLinesTest, EveryMessageIsOneLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  for (const Case& c : {Case{"Network - Ready\n", "i: Network - Ready"},
                        Case{"200 news.example.com ready\r\n", "i: 200 news.example.com ready"},
                        Case{"two\nlines", "i: two lines"},
                        Case{"tab\there", "i: tab here"},
                        Case{"\n\n", "i: "}}) {
    EXPECT_EQ(ComposeStatusLine(2, c.text), c.expected) << c.text;
  }
  // The line limit still holds for a text that ends in line breaks.
  std::string longText(300, 'w');
  longText += "\r\n";
  EXPECT_EQ(ComposeStatusLine(0, longText), "c> " + std::string(kStatusLineMax - 3, 'w'));
}

TEST(StatusLinesTest, FiveLinesScrollTheOldestAway) {
  StatusLog log;
  log.Add(0, "A");
  log.Add(1, "B");
  log.Add(2, "C");
  log.Add(2, "D");
  log.Add(2, "E");
  // A new log already holds four empty lines, so five additions make nine, and the panel shows the
  // last four.
  const std::array<std::string, 4> expected = {"s< B", "i: C", "i: D", "i: E"};
  EXPECT_EQ(log.Lines(), expected);
}

// The lines above the four are kept for a taller panel, up to kStatusLinesKept in all.
TEST(StatusLinesTest, EarlierLinesAreKeptUpToTheLimit) {
  StatusLog log;
  EXPECT_EQ(log.Earlier(1), "");
  // 205 additions to the four empty lines make 209; dropping down to 200 removes the empty lines
  // and messages 1 to 5.
  for (size_t i = 1; i <= kStatusLinesKept + 5; ++i) log.Add(2, std::to_string(i));
  EXPECT_EQ(log.Line(3), "i: " + std::to_string(kStatusLinesKept + 5));
  EXPECT_EQ(log.Line(0), "i: " + std::to_string(kStatusLinesKept + 2));
  EXPECT_EQ(log.Earlier(1), "i: " + std::to_string(kStatusLinesKept + 1));
  // The oldest kept is the 6th: the first five have gone.
  const size_t deepest = kStatusLinesKept - kStatusLineCount;
  EXPECT_EQ(log.Earlier(deepest), "i: 6");
  EXPECT_EQ(log.Earlier(deepest + 1), "");
  EXPECT_EQ(log.Earlier(0), "");
  // Progress overwrites the bottom line without adding one, so the earlier lines keep their
  // places.
  log.SetProgress(3);
  EXPECT_EQ(log.Earlier(1), "i: " + std::to_string(kStatusLinesKept + 1));
}

TEST(StatusLinesTest, ProgressReplacesNewestLineUntilTheNextMessage) {
  StatusLog log;
  log.Add(0, "XOVER 1-500");
  log.Add(1, "224 Overview follows");
  // Step 0 already overwrites the "224" reply, while the command above it stays.
  for (int step = 0; step <= 22; ++step) log.SetProgress(step);
  EXPECT_EQ(log.Line(0), "");
  EXPECT_EQ(log.Line(1), "");
  EXPECT_EQ(log.Line(2), "c> XOVER 1-500");
  EXPECT_EQ(log.Line(3), "i: Header fetch completed");

  log.SetProgress(5);
  log.Add(2, "comp.lang.c updated");
  EXPECT_EQ(log.Line(2), "Progress |----|---------------|25%");
  EXPECT_EQ(log.Line(3), "i: comp.lang.c updated");
}

}  // namespace
