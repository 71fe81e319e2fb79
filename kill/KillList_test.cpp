#include "kill/KillList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KillListTest, DaysLeftAsTheWindowCountsThem) {
  struct Case {
    const char* stamp;
    long today;
    const char* days;
  } cases[] = {
      {"000000", 260115, "    --"},
      {"260210", 260115, "    26"},  // into the next month: 10 + 31 - 15
      {"260310", 260210, "    28"},  // February counts 28 days
      {"270120", 261220, "    31"},  // into the next year
      {"260310", 260315, "    26"},  // passed but not yet purged: 10 + 31 - 15
      {"260420", 260405, "    15"},  // the same month: the difference
      {"260501", 260430, "    1"},
      {"260930", 260910, "    20"},
      {"261010", 260915, "    25"},  // a 30-day month: 10 + 30 - 15
      // Whatever a file says, the count stays a number: no overflow, no reading past the line.
      {"99999999999999999999999", 260115, "    23"},
      {"-99999999999999999999999", 260115, "    8"},
      {"", 260115, "    --"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KillDaysText(c.stamp, c.today), c.days) << c.stamp << " on " << c.today;
  }
}

TEST(KillListTest, RecordsAndTypesInFileOrder) {
  const std::string text =
      "ann@x\n000000\n1\n"
      "Bob Smith <bob@y>\n260210\n0\n"
      "carl@z\n260120\n1";  // the last LF missing at the end of the file
  std::vector<KillListEntry> rows = ReadKillList(text, 260115);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].offender, "ann@x");
  EXPECT_EQ(rows[0].days, "    --");
  EXPECT_EQ(rows[0].type, "  Kill");
  EXPECT_EQ(rows[1].offender, "Bob Smith <bob@y>");
  EXPECT_EQ(rows[1].days, "    26");
  EXPECT_EQ(rows[1].type, "  Iggy");
  EXPECT_EQ(rows[2].offender, "carl@z");
  EXPECT_EQ(rows[2].days, "    5");
  EXPECT_EQ(rows[2].type, "  Kill");
}

TEST(KillListTest, ARecordCutShortIsNotListed) {
  for (const char* text : {"ann@x\n000000\n1\nbob@y\n260210\n", "ann@x\n000000\n1\nbob@y\n2602",
                           "ann@x\n000000\n1\nbob@y"}) {
    std::vector<KillListEntry> rows = ReadKillList(text, 260115);
    ASSERT_EQ(rows.size(), 1u) << text;
    EXPECT_EQ(rows[0].offender, "ann@x");
  }
  EXPECT_TRUE(ReadKillList("", 260115).empty());
}

// A line longer than the window ever writes is still one row, not the start of a misread file.
TEST(KillListTest, LongLinesStayWhole) {
  const std::string offender(400, 'o');
  std::vector<KillListEntry> rows =
      ReadKillList(offender + "\n000000\n1\nann@x\n000000\n0\n", 260115);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].offender, offender);
  EXPECT_EQ(rows[1].offender, "ann@x");
}

TEST(KillListTest, FilterLines) {
  EXPECT_EQ(ReadFilterList("Re: spam\n\nMAKE MONEY\nlast"),
            (std::vector<std::string>{"Re: spam", "MAKE MONEY", "last"}));
  EXPECT_TRUE(ReadFilterList("").empty());
  EXPECT_TRUE(ReadFilterList("\n\n").empty());
}

}  // namespace
