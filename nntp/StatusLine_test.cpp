#include "nntp/StatusLine.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct Case {
  const char* line;
  int code;
};

TEST(StatusLineTest, StatusCodeOfLinesAsReceived) {
  const Case cases[] = {
      {"200 news.example.net InterNetNews server ready\r", 200},
      {"211 1234 3000 4233 comp.lang.c\r", 211},
      {"205\r", 205},
      {"205", 205},
      {"500", 500},
      // Shorter than three characters: no usable status line.
      {"", 999},
      {"\r", 999},
      {"20", 999},
      {"2\r", 999},
      {".\r", 999},
      {"2 x", 2},
      // Not starting with a number: 0, which makes the caller read the next line.
      {"..\r", 0},
      {"From: someone\r", 0},
      {"abc 200", 0},
      // Read the way atoi reads: leading blanks, a sign, digits up to the first non-digit.
      {"  211 x", 211},
      {"-1 odd", -1},
      {"+23x", 23},
      {"1234567 big", 1234567},
      {"99999999999999999999 overflow", INT_MAX},
      {"-99999999999999999999 overflow", INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusCode(c.line), c.code) << '"' << c.line << '"';
  }
}

// Only the line's length decides about 999; the number itself is read without that rule, as the
// caller needs it when it looks at a line that followed a stray one.
TEST(StatusLineTest, LeadingNumberHasNoLengthRule) {
  EXPECT_EQ(LeadingNumber("21"), 21);
  EXPECT_EQ(LeadingNumber(""), 0);
  EXPECT_EQ(LeadingNumber(nullptr), 0);
  EXPECT_EQ(LeadingNumber("-2147483648"), INT_MIN);
  EXPECT_EQ(LeadingNumber("2147483647"), INT_MAX);
  EXPECT_EQ(LeadingNumber("2147483648"), INT_MAX);
  EXPECT_EQ(StatusCode(nullptr), 999);
}

}  // namespace
