// Characters that draw text other than it is: written out where a view shows them, left out of
// file names.
#include "reader/HiddenControls.h"

#include <gtest/gtest.h>

#include <string>

#include "binaries/UUDecode.h"

namespace {

struct Case {
  std::string text;
  std::string shown;  // VisibleText
  std::string named;  // WithoutHiddenControls
};

TEST(HiddenControlsTest, BidiControlsAreWrittenOutAndControlCharactersLeftOut) {
  const Case cases[] = {
      // A right-to-left override draws "\u202Egnp.sh" as "hs.png".
      {"\u202Egnp.sh", "<U+202E>gnp.sh", "gnp.sh"},
      {"a\u202Ab\u202Bc\u202Cd\u202De", "a<U+202A>b<U+202B>c<U+202C>d<U+202D>e", "abcde"},
      {"\u2066x\u2067y\u2068z\u2069", "<U+2066>x<U+2067>y<U+2068>z<U+2069>", "xyz"},
      {"l\u200Er\u200F", "l<U+200E>r<U+200F>", "lr"},
      // Terminal escapes lose their ESC and CSI; tab and line feed stay in a view.
      {"red \x1b[31mtext\x1b[0m", "red [31mtext[0m", "red [31mtext[0m"},
      {"c1 \xc2\x9b" "2J \xc2\x85", "c1 2J ", "c1 2J "},
      {"bell\a del\x7f cr\r nul" + std::string(1, '\0'), "bell del cr nul", "bell del cr nul"},
      {"tab\tline\n", "tab\tline\n", "tabline"},
      // Letters of every length, and bytes that are no UTF-8, stay as they are.
      {"Köln € 𝄞 \u2028", "Köln € 𝄞 \u2028", "Köln € 𝄞 \u2028"},
      {"caf\xe9 \xe2\x80 \xc0\xae \xed\xa0\x80", "caf\xe9 \xe2\x80 \xc0\xae \xed\xa0\x80",
       "caf\xe9 \xe2\x80 \xc0\xae \xed\xa0\x80"},
      {"\xe2\x80\xae", "<U+202E>", ""},
      {"\xe2\x80", "\xe2\x80", "\xe2\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VisibleText(c.text), c.shown) << c.text;
    EXPECT_EQ(WithoutHiddenControls(c.text), c.named) << c.text;
  }
}

// The name a decoded file is saved under, uuencoded or a MIME attachment alike.
TEST(HiddenControlsTest, SavedNamesLeaveThemOut) {
  EXPECT_EQ(SanitizeAttachmentName("\u202Egnp.sh"), "gnp.sh");
  EXPECT_EQ(SanitizeAttachmentName("dir/\u2067\x1b[1mpic\u2069.jpg"), "[1mpic.jpg");
  EXPECT_EQ(SanitizeAttachmentName("\u200F\u202E"), "decoded");
}

}  // namespace
