/*
 * Runs the resend checks on short articles and compares the rewritten text byte for byte, covering
 * each check result, names in mixed case and look-alike lines.
 */
#include "compose/Resend.h"

#include <gtest/gtest.h>

namespace {

// Two lines must be left alone: "X-Message-ID:", which only contains the name, and the
// "Message-ID:" line after the empty line, which belongs to the body.
const std::string kArticle =
    "Path: not-for-mail\r\nFrom: Ann <a@x>\r\nNewsgroups: a.b,c.d\r\nSubject: Hi\r\n"
    "X-Message-ID: <decoy@x>\r\nMessage-ID: <old@x>\r\nX-Newsreader: Orvik\r\n\r\n"
    "Message-ID: <body@x>\r\n.\r\n";

TEST(ResendTest, ReplacesTheMessageIDLineAtALineStart) {
  std::string out;
  ASSERT_EQ(PrepareResend(kArticle, "<new@x>", &out), ResendCheck::kReady);
  std::string want = kArticle;
  // 19 is the length of "Message-ID: <old@x>"; the CR LF after it stays in place.
  want.replace(want.find("Message-ID: <old@x>"), 19, "Message-ID: <new@x>");
  EXPECT_EQ(out, want);
}

TEST(ResendTest, ChecksAndTheirTexts) {
  struct Case {
    std::string article;
    ResendCheck check;
    const char* text;
  } cases[] = {
      {"Path: not-for-mail\r\nFrom: Ann <a@x>\r\n", ResendCheck::kNoNewsgroups,
       "Missing Newsgroups field!"},
      {"NEWSGROUPS: a,b,c,d,e,f,g\r\nMessage-ID: <x@y>\r\n\r\nx\r\n.\r\n",
       ResendCheck::kTooManyGroups, "Too many X-Posts!"},
      {"newsgroups: a,b,c,d,e,f\r\n\r\nMessage-ID: <in-body@y>\r\n.\r\n",
       ResendCheck::kNoMessageID, "Missing Message-ID field!"},
      {"Newsgroups: a\r\nmessage-id: <x@y>", ResendCheck::kNoLineEnd, "Re-send Failed"},
  };
  for (const Case& c : cases) {
    // The preset text shows that a failed check leaves the output as it was.
    std::string out = "untouched";
    EXPECT_EQ(PrepareResend(c.article, "<n@x>", &out), c.check) << c.article;
    EXPECT_STREQ(ResendCheckText(c.check), c.text);
    EXPECT_EQ(out, "untouched");
  }
  std::string out;
  EXPECT_EQ(PrepareResend("newsgroups: a\r\nMESSAGE-ID: <x@y>\r\n\r\n.\r\n", "<n@x>", &out),
            ResendCheck::kReady);
  // The replaced line takes the fixed spelling of the name, while the Newsgroups line keeps its
  // lower case.
  EXPECT_EQ(out, "newsgroups: a\r\nMessage-ID: <n@x>\r\n\r\n.\r\n");
}

TEST(ResendTest, HeaderValuesForTheSentIndex) {
  EXPECT_EQ(OutgoingHeaderValue(kArticle, "Subject:"), "Hi");
  EXPECT_EQ(OutgoingHeaderValue(kArticle, "From:"), "Ann <a@x>");
  // A missing header gives an empty string.
  EXPECT_EQ(OutgoingHeaderValue(kArticle, "Organization:"), "");
}

}  // namespace
