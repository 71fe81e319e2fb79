/*
 * Checks the code texts from both sides: the listed codes must give their exact text, and the
 * other codes in a range around them must give a generated one. The list of known codes is written
 * out here a second time, so a changed, added or missing row in the table under test shows up as a
 * difference. The remaining tests cover where a generated text is stored, how it is cut to a small
 * buffer, and which codes need action before a lookup.
 */
#include "nntp/ResponseText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Known {
  int code;
  const char* text;
};

// Every code the status panel knows by name, with the exact text it shows.
const Known kKnown[] = {
    {100, "100: Help Text"},
    {180, "180: Auth. C."},
    {199, "199: Debug inf"},
    {200, "200: Can Post"},
    {201, "201: Can't Post"},
    {202, "202: Slave status"},
    {205, "205: Bye."},
    {211, "211: Group select"},
    {215, "215: Groups..."},
    {217, "217: motd file..."},
    {218, "218: Group Index..."},
    {220, "220: Article..."},
    {221, "221: Header..."},
    {222, "222: Body..."},
    {223, "223: Retrieved Statistics"},
    {230, "230: articles by ID"},
    {231, "231: New groups..."},
    {235, "235: Article Xferd"},
    {240, "240: Article posted"},
    {280, "280: Auth Sys Ok"},
    {281, "281: Auth User OK"},
    {282, "282: Binary..."},
    {283, "283: Spool list..."},
    {284, "284: Spool Switch"},
    {285, "285: Same spooldir"},
    {286, "286: Current spooldir"},
    {287, "287: Avail. Spooldir"},
    {288, "288: No spooldir"},
    {335, "335: Cont. Article"},
    {340, "340: Cont. Post"},
    {380, "380: Auth required"},
    {381, "381: Need Auth Data"},
    {400, "400: Error - Bye."},
    {411, "411: No such group"},
    {412, "412: Not in group"},
    {417, "417: No motd file"},
    {418, "418: No Index"},
    {420, "420: What article?"},
    {421, "421: No Next article"},
    {422, "422: No Prev's article"},
    {423, "423: No such article"},
    {430, "430: No such article"},
    {435, "435: Got it,don't send"},
    {436, "436: Transfer fail"},
    {437, "437: Rejected"},
    {440, "440: Posting not allow"},
    {441, "441: Posting failed"},
    {480, "480: Auth. for command"},
    {481, "481: Auth system wrong"},
    {482, "482: Auth data bad"},
    {483, "483: invalid alias"},
    {484, "484: No spool file"},
    {500, "500: Unrecogized Cmnd"},
    {501, "501: Cmnd syntax bad"},
    {502, "502: Access Denied"},
    {503, "503: Cmnd not performd"},
    {580, "580: Auth. Failed"},
};

TEST(ResponseTextTest, EveryKnownCodeGivesItsExactText) {
  for (const Known& k : kKnown) {
    // The marker text would be lost if a lookup of a known code wrote to the buffer.
    char general[256] = "untouched";
    EXPECT_STREQ(ResponseText(k.code, general, sizeof general), k.text) << k.code;
    // A table text is not copied anywhere: the caller's buffer keeps what it held.
    EXPECT_STREQ(general, "untouched") << k.code;
  }
}

TEST(ResponseTextTest, UnknownCodesGetGeneratedTexts) {
  const Known cases[] = {
      {999, "No data returned"},          {203, "203: Unknown NTTP code"},
      {181, "181: Unknown NTTP code"},    {198, "198: Unknown NTTP code"},
      {212, "212: Unknown NTTP code"},    {-1, "-1: Unknown NTTP code"},
      {998, "998: Unknown NTTP code"},    {1000, "???: Unknown NTTP code"},
      {123456, "???: Unknown NTTP code"}, {-2147483647 - 1, "-2147483648: Unknown NTTP code"},
  };
  for (const Known& c : cases) {
    char general[256] = "";
    EXPECT_STREQ(ResponseText(c.code, general, sizeof general), c.text) << c.code;
  }
}

// The table holds exactly the known codes: every other code in the three-digit range and around
// it is unknown.
TEST(ResponseTextTest, NoCodeOutsideTheTableHasAText) {
  for (int code = -5; code <= 1100; ++code) {
    // 999 has a fixed text but no row in kKnown, so it has to be counted as known separately.
    bool known = code == 999;
    for (const Known& k : kKnown) known = known || k.code == code;
    if (known) continue;
    char general[256] = "";
    std::string expected =
        code > 998 ? "???: Unknown NTTP code" : std::to_string(code) + ": Unknown NTTP code";
    // `expected` is a std::string, so this compares characters, not pointers.
    EXPECT_EQ(ResponseText(code, general, sizeof general), expected) << code;
  }
}

TEST(ResponseTextTest, GeneratedTextLivesInTheCallersBufferUntilTheNextUnknownCode) {
  char general[256] = "";
  const char* first = ResponseText(203, general, sizeof general);
  // Both sides are char pointers, so this checks that the result is the buffer itself and not an
  // equal text elsewhere.
  EXPECT_EQ(first, general);
  ResponseText(211, general, sizeof general);  // a known code leaves the buffer alone
  EXPECT_STREQ(first, "203: Unknown NTTP code");
  ResponseText(212, general, sizeof general);
  // `first` still points into `general`, so it now reads the text of the later code.
  EXPECT_STREQ(first, "212: Unknown NTTP code");
}

TEST(ResponseTextTest, SmallOrMissingBufferIsNeverOverrunAndNeverGivesAnEmptyText) {
  char small[8];
  // The filler makes a write past the given size visible.
  std::memset(small, 'x', sizeof small);
  // The size passed is 5 although the array holds 8: four characters of "-12345: Unknown NTTP
  // code" fit, then the terminator at index 4, and index 5 must keep its filler.
  const char* text = ResponseText(-12345, small, 5);
  EXPECT_STREQ(text, "-123");
  EXPECT_EQ(small[5], 'x');
  // With no buffer the number is dropped, since the text that contains it would have nowhere to
  // live; a table text such as the one for 205 needs no buffer and comes back whole.
  EXPECT_STREQ(ResponseText(203, nullptr, 0), "???: Unknown NTTP code");
  EXPECT_STREQ(ResponseText(1000, nullptr, 0), "???: Unknown NTTP code");
  EXPECT_STREQ(ResponseText(205, nullptr, 0), "205: Bye.");
}

TEST(ResponseTextTest, OnlyCodesZeroAnd224NeedMoreThanALookup) {
  EXPECT_EQ(ActionForCode(0), ResponseAction::kReadNextLine);
  EXPECT_EQ(ActionForCode(224), ResponseAction::kReconnect);
  // Includes the direct neighbours of both special codes, -1 and 1 as well as 223 and 225, so a
  // range test in place of an exact match would fail.
  for (int code : {-1, 1, 100, 211, 223, 225, 999, 1000}) {
    EXPECT_EQ(ActionForCode(code), ResponseAction::kLookUp) << code;
  }
}

}  // namespace
