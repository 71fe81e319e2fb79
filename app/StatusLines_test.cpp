#include "app/StatusLines.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

const std::string kTemplate = "Progress |--------------------|%";

TEST(StatusLinesTest, PrefixByKind) {
  struct Case {
    int kind;
    const char* expected;
  };
  for (const Case& c : {Case{0, "c> GROUP comp.lang.c"}, Case{1, "s< GROUP comp.lang.c"},
                        Case{2, "i: GROUP comp.lang.c"}, Case{3, "i: GROUP comp.lang.c"},
                        Case{-1, "i: GROUP comp.lang.c"}}) {
    EXPECT_EQ(ComposeStatusLine(c.kind, "GROUP comp.lang.c"), c.expected) << c.kind;
  }
  EXPECT_EQ(ComposeStatusLine(2, ""), "i: ");
}

TEST(StatusLinesTest, LongTextIsCutToTheLineLimit) {
  std::string text(200, 'x');
  for (int i = 0; i < 200; ++i) text[i] = static_cast<char>('a' + i % 26);
  std::string line = ComposeStatusLine(1, text);
  EXPECT_EQ(line.size(), kStatusLineMax);
  EXPECT_EQ(line, "s< " + text.substr(0, kStatusLineMax - 3));

  std::string exact(kStatusLineMax - 3, 'y');
  EXPECT_EQ(ComposeStatusLine(0, exact), "c> " + exact);
}

TEST(StatusLinesTest, ProgressMarkerMovesAlongTheBar) {
  std::string firstDash = kTemplate;
  firstDash[10] = '|';
  std::string lastDash = kTemplate;
  lastDash[29] = '|';
  std::string middle = kTemplate;
  middle[19] = '|';
  struct Case {
    int step;
    std::string expected;
  };
  const Case cases[] = {
      {0, kTemplate},
      {1, firstDash},
      {10, middle},
      {20, lastDash},
      {21, kTemplate},
      {22, "i: Header fetch completed"},
      {INT_MAX, "i: Header fetch completed"},
      {-1, kTemplate},
      {INT_MIN, kTemplate},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressLine(c.step), c.expected) << "step " << c.step;
  }
  EXPECT_EQ(kTemplate.size(), 32u);
}

TEST(StatusLinesTest, FiveLinesScrollTheOldestAway) {
  StatusLog log;
  log.Add(0, "A");
  log.Add(1, "B");
  log.Add(2, "C");
  log.Add(2, "D");
  log.Add(2, "E");
  const std::array<std::string, 4> expected = {"s< B", "i: C", "i: D", "i: E"};
  EXPECT_EQ(log.Lines(), expected);
}

TEST(StatusLinesTest, ProgressReplacesNewestLineUntilTheNextMessage) {
  StatusLog log;
  log.Add(0, "XOVER 1-500");
  log.Add(1, "224 Overview follows");
  for (int step = 0; step <= 22; ++step) log.SetProgress(step);
  EXPECT_EQ(log.Line(0), "");
  EXPECT_EQ(log.Line(1), "");
  EXPECT_EQ(log.Line(2), "c> XOVER 1-500");
  EXPECT_EQ(log.Line(3), "i: Header fetch completed");

  log.SetProgress(5);
  log.Add(2, "comp.lang.c updated");
  std::string step5 = kTemplate;
  step5[14] = '|';
  EXPECT_EQ(log.Line(2), step5);
  EXPECT_EQ(log.Line(3), "i: comp.lang.c updated");
}

}  // namespace
