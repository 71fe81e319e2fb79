/*
 * Checks Rot13 against fixed pairs, then against all 256 byte values.
 */
#include "tools/Rot13.h"

#include <gtest/gtest.h>

namespace {

TEST(Rot13Test, TurnsAsciiLettersOnly) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"", ""},
      {"Hello, World 123", "Uryyb, Jbeyq 123"},
      {"AMNZamnz", "NZAMnzam"},
      {"@[`{", "@[`{"},  // the bytes next to the letters
      {"caf\xc3\xa9 \xe4\n\r\t", "pns\xc3\xa9 \xe4\n\r\t"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rot13(c.in), c.out) << c.in;
    // Two shifts of 13 make 26, so each expected output must also turn back into its input.
    EXPECT_EQ(Rot13(c.out), c.in) << c.out;
  }
}

TEST(Rot13Test, TwiceGivesEveryByteBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Rot13(Rot13(all)), all);
  // Without this, a Rot13 that returned its input unchanged would pass the check above.
  EXPECT_NE(Rot13(all), all);
}

}  // namespace
