#include "platform/display/qt/EchoFilter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using display::EchoFilter;

TEST(EchoFilter, FirstPictureIsApplied) {
  EchoFilter<std::string> filter;
  EXPECT_TRUE(filter.ShouldApply("news.example"));
  EXPECT_FALSE(filter.ShouldApply("news.example"));  // unchanged since
}

// Typing "a", "ab", "abc" quickly: the pictures of "a" and "ab" come while the field already
// shows "abc" and must not put it back.
TEST(EchoFilter, OvertakenEchoesAreNotApplied) {
  EchoFilter<std::string> filter;
  filter.ShouldApply("");
  filter.Sent("a");
  filter.Sent("ab");
  filter.Sent("abc");
  EXPECT_FALSE(filter.ShouldApply("a"));
  EXPECT_FALSE(filter.ShouldApply("ab"));
  EXPECT_FALSE(filter.ShouldApply("abc"));
  // The program's own change afterwards is applied.
  EXPECT_TRUE(filter.ShouldApply("ABC"));
}

TEST(EchoFilter, ProgramChangeForgetsPendingInput) {
  EchoFilter<int> filter;
  filter.ShouldApply(0);
  filter.Sent(40);
  filter.Sent(80);
  EXPECT_TRUE(filter.ShouldApply(7));     // the program scrolled elsewhere
  EXPECT_TRUE(filter.ShouldApply(80));    // so 80 is no longer an echo
}

TEST(EchoFilter, UnchangedValueIsLeftAloneWhileInputIsUnderway) {
  EchoFilter<std::string> filter;
  filter.ShouldApply("x");
  filter.Sent("xy");
  // A picture made for another reason before the window took the typing.
  EXPECT_FALSE(filter.ShouldApply("x"));
  EXPECT_FALSE(filter.ShouldApply("xy"));
}

TEST(EchoFilter, ResetAppliesTheNextValue) {
  EchoFilter<int> filter;
  filter.ShouldApply(3);
  filter.Reset();
  EXPECT_TRUE(filter.ShouldApply(3));
}

}  // namespace
