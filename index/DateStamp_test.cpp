/*
 * Checks the stamp text against a table of dates, each fed through a FixedClock so that the
 * results do not depend on when the tests run. A separate test covers the date-only form.
 */
#include "index/DateStamp.h"

#include <gtest/gtest.h>

namespace {

struct StampCase {
  int year, month, day, hour, minute, second;
  bool back;
  const char* stamp;
};

class DateStampTest : public ::testing::TestWithParam<StampCase> {};

TEST_P(DateStampTest, FormatsNowAndThreeDaysBack) {
  const StampCase& c = GetParam();
  FixedClock clock(c.year, c.month, c.day, c.hour, c.minute, c.second);
  EXPECT_EQ(FormatDateStamp(clock.Now(), c.back), c.stamp);
}

// The rows with `back` set cover both ways of stepping back: 4 March is plain subtraction, 4 - 3 =
// 1, while days 1 to 3 borrow from the month before. 2 and 3 March both give 25 February, and so
// does 1 March of the leap year 2024. 2 January 2000 also borrows a year, from 00 to 99.
INSTANTIATE_TEST_SUITE_P(
    Table, DateStampTest,
    ::testing::Values(StampCase{2026, 3, 7, 9, 5, 0, false, "260307 090500"},
                      StampCase{2026, 11, 28, 23, 59, 59, false, "261128 235959"},
                      StampCase{2026, 5, 1, 0, 1, 1, false, "260501 000101"},
                      // three days back: the time of day stays
                      StampCase{2026, 5, 20, 0, 1, 1, true, "260517 000101"},
                      StampCase{2000, 1, 2, 8, 0, 0, true, "991230 080000"},
                      StampCase{2026, 1, 3, 8, 0, 0, true, "251231 080000"},
                      StampCase{2024, 3, 1, 8, 0, 0, true, "240225 080000"},
                      StampCase{2026, 3, 2, 8, 0, 0, true, "260225 080000"},
                      StampCase{2026, 3, 3, 8, 0, 0, true, "260225 080000"},
                      StampCase{2026, 3, 4, 8, 0, 0, true, "260301 080000"},
                      StampCase{2026, 2, 1, 8, 0, 0, true, "260129 080000"},
                      StampCase{2026, 5, 2, 8, 0, 0, true, "260429 080000"},
                      StampCase{2026, 12, 3, 8, 0, 0, true, "261130 080000"},
                      StampCase{2026, 9, 1, 8, 0, 0, true, "260829 080000"}));

TEST(DayStampTest, IsTheDatePartOfTheStamp) {
  // The time is left at its default of noon, which must not show in the result.
  FixedClock clock(2009, 1, 31);
  EXPECT_EQ(DayStamp(clock.Now()), "090131");
}

}  // namespace
