// The WindowPlaces file's lines read and written, and which remembered places a window may be
// given again.
#include "session/WindowPlacesFile.h"

#include <gtest/gtest.h>

namespace {

using Places = std::map<std::string, BRect>;

// Each text goes through the parser alone, and the whole resulting map is compared, so a bad line
// must leave no entry behind.
TEST(WindowPlacesFile, WellFormedLinesAreReadAndTheRestLeftOut) {
  struct Case {
    const char* text;
    Places expected;
  };
  // The second text has no final newline and a negative left edge: -20 plus 900 gives a right edge
  // of 880. The twenty-digit width overflows 64 bits, while 200000 is read but exceeds the limit
  // of 100000. A tab does not separate fields, so it stays in the name and the name is refused.
  const Case cases[] = {
      {"Orvik 40 50 590 410\n", {{"Orvik", BRect(40, 50, 630, 460)}}},
      {"Orvik 40 50 590 410\nOrvik-Reader -20 0 900 700",
       {{"Orvik", BRect(40, 50, 630, 460)}, {"Orvik-Reader", BRect(-20, 0, 880, 700)}}},
      {"Orvik  40   50 590 410 \n", {{"Orvik", BRect(40, 50, 630, 460)}}},
      {"Orvik 1 1 10 10\nOrvik 2 2 20 20\n", {{"Orvik", BRect(2, 2, 22, 22)}}},
      {"Orvik 40 50 590\n", {}},
      {"Orvik 40 50 590 410 7\n", {}},
      {"Orvik 40 50 0 410\n", {}},
      {"Orvik 40 50 590 -1\n", {}},
      {"Orvik 4.5 50 590 410\n", {}},
      {"Orvik 0x10 50 590 410\n", {}},
      {"Orvik +40 50 590 410\n", {}},
      {"Orvik 40 50 590 410x\n", {}},
      {"Orvik 40 50 99999999999999999999 410\n", {}},
      {"Orvik 40 50 200000 410\n", {}},
      {"Orv\tik 40 50 590 410\n", {}},
      {"", {}},
      {"\n\n\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseWindowPlaces(c.text), c.expected);
  }
}

// Checks the exact text as well as the round trip, since a matching mistake in both directions
// would pass the round trip alone. The lines come in the map's name order.
TEST(WindowPlacesFile, WrittenPlacesReadBackTheSame) {
  const Places places = {{"Orvik", BRect(40, 50, 630, 460)},
                         {"Orvik-Reader", BRect(-20, 0, 880, 700)}};
  const std::string text = FormatWindowPlaces(places);
  EXPECT_EQ(text, "Orvik 40 50 590 410\nOrvik-Reader -20 0 900 700\n");
  EXPECT_EQ(ParseWindowPlaces(text), places);
  // A name that could not be read back is not written.
  EXPECT_EQ(FormatWindowPlaces({{"two words", BRect(0, 0, 10, 10)}}), "");
}

TEST(WindowPlacesFile, OnlyPlacesOfAtLeastTheSmallestSizeWithTheirTopOnAScreen) {
  // Two screens side by side with different heights, so a top edge can be within the first's
  // height and yet below the second.
  const std::vector<BRect> screens = {BRect(0, 0, 1919, 1079), BRect(1920, 0, 3199, 1023)};
  struct Case {
    const char* what;
    BRect frame;
    bool usable;
  };
  // With a smallest size of 590 by 410, the frame from 40 to 600 is only 560 wide and fails. The
  // frame with its top at 1050 needs 1060 to be on a screen: the second ends at 1023, and the
  // first ends to the left of the frame.
  const Case cases[] = {
      {"the first size", BRect(40, 50, 630, 460), true},
      {"larger", BRect(40, 50, 940, 750), true},
      {"narrower than the smallest", BRect(40, 50, 600, 460), false},
      {"lower than the smallest", BRect(40, 50, 630, 400), false},
      {"on the second screen", BRect(2000, 100, 2590, 510), true},
      {"left of every screen", BRect(-1000, 50, -410, 460), false},
      {"right of every screen", BRect(3300, 50, 3890, 460), false},
      {"above every screen", BRect(40, -500, 630, -90), false},
      {"below every screen", BRect(40, 1200, 630, 1610), false},
      {"below the second screen, on the first's height", BRect(2000, 1050, 2590, 1460), false},
      {"mostly off the left edge", BRect(-560, 50, 30, 460), false},
      {"half off the left edge", BRect(-300, 50, 290, 460), true},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, as the expectation is the same line for each of them.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(UsableWindowPlace(c.frame, 590, 410, screens), c.usable);
  }
  // Without screens (headless) only the size counts.
  EXPECT_TRUE(UsableWindowPlace(BRect(-5000, -5000, -4410, -4590), 590, 410, {}));
  // The size is tested before the empty screen list is looked at, so 100 by 100 fails even here.
  EXPECT_FALSE(UsableWindowPlace(BRect(0, 0, 100, 100), 590, 410, {}));
}

}  // namespace
