/*
 * Checks the steps that make a leftover article ready to be sent again: reading it from disk,
 * testing and rewriting its text, and taking out the values that the server query and the sent
 * index need. The text tests work on strings alone, while the reading test builds real files,
 * links and a pipe in a scratch directory. Most cases sit in tables, and a failing row prints its
 * article or file name.
 */
#include "compose/Resend.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/storage/ScratchDirectory.h"

namespace {

// Holds two decoys for the Message-ID search: a header whose name merely ends in "Message-ID:",
// and a body line that looks like the real header. A search not tied to line starts, or one
// running past the empty line, would pick the wrong one.
const std::string kArticle =
    "Path: not-for-mail\r\nFrom: Ann <a@x>\r\nNewsgroups: a.b,c.d\r\nSubject: Hi\r\n"
    "X-Message-ID: <decoy@x>\r\nMessage-ID: <old@x>\r\nX-Newsreader: Orvik\r\n\r\n"
    "Message-ID: <body@x>\r\n.\r\n";

TEST(ResendTest, ReplacesTheMessageIDLineAtALineStart) {
  std::string out;
  ASSERT_EQ(PrepareResend(kArticle, "<new@x>", &out), ResendCheck::kReady);
  std::string want = kArticle;
  // 19 is the length of "Message-ID: <old@x>"; everything else, both decoys included, must come
  // out byte for byte the same.
  want.replace(want.find("Message-ID: <old@x>"), 19, "Message-ID: <new@x>");
  EXPECT_EQ(out, want);
}

TEST(ResendTest, ChecksAndTheirTexts) {
  // The checks run in a fixed order and the first failure is reported: the first article also
  // lacks a Message-ID and an end line, yet gives kNoNewsgroups. Seven groups make six commas, one
  // over the limit; six groups make five and pass on to the Message-ID check.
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
      // Cut short: the server would wait for the rest of it, and the start-up job with it.
      {"Newsgroups: a\r\nMessage-ID: <x@y>\r\n\r\nthe body goes o", ResendCheck::kNotWhole,
       "Re-send Failed: NewArticle is cut short or holds a lone \".\" line."},
      {"Newsgroups: a\r\nMessage-ID: <x@y>\r\n\r\nbody\r\n", ResendCheck::kNotWhole,
       "Re-send Failed: NewArticle is cut short or holds a lone \".\" line."},
      {"Newsgroups: a\r\nMessage-ID: <x@y>\r\n\r\nbody\r\n.", ResendCheck::kNotWhole,
       "Re-send Failed: NewArticle is cut short or holds a lone \".\" line."},
      // A "." line before the end would end the article there, and the rest go as commands.
      {"Newsgroups: a\r\nMessage-ID: <x@y>\r\n\r\nbody\r\n.\r\nQUIT\r\n.\r\n",
       ResendCheck::kNotWhole,
       "Re-send Failed: NewArticle is cut short or holds a lone \".\" line."},
      {"Newsgroups: a\r\nMessage-ID: <x@y>\r\n\r\nbody\n.\nmore\r\n.\r\n",
       ResendCheck::kNotWhole,
       "Re-send Failed: NewArticle is cut short or holds a lone \".\" line."},
  };
  for (const Case& c : cases) {
    // A failed check must leave the output alone, since it is assigned only once all checks have
    // passed.
    std::string out = "untouched";
    EXPECT_EQ(PrepareResend(c.article, "<n@x>", &out), c.check) << c.article;
    EXPECT_STREQ(ResendCheckText(c.check), c.text);
    EXPECT_EQ(out, "untouched");
  }
  std::string out;
  EXPECT_EQ(PrepareResend("newsgroups: a\r\nMESSAGE-ID: <x@y>\r\n\r\n.\r\n", "<n@x>", &out),
            ResendCheck::kReady);
  // The replaced line gets the standard spelling of its name, while the Newsgroups line keeps its
  // own. An article with an empty body still counts as whole.
  EXPECT_EQ(out, "newsgroups: a\r\nMessage-ID: <n@x>\r\n\r\n.\r\n");
}

// The Message-ID goes into a STAT command: only a whole, plain one is taken.
TEST(ResendTest, MessageIDToAskTheServerAbout) {
  // An empty result means the server is not asked. The row with two IDs begins with "<" and ends
  // with ">", so only the scan of the bytes between refuses it; the long row comes to 254 bytes,
  // over the limit of 250.
  struct Case {
    std::string article;
    const char* id;
  } cases[] = {
      {kArticle, "<old@x>"},
      {"Message-ID: <a.b@c.d>\r\n\r\n.\r\n", "<a.b@c.d>"},
      {"Message-ID: <a b@c>\r\n\r\n.\r\n", ""},
      {"Message-ID: <a@c>\rSTAT <x@y>\r\n\r\n.\r\n", ""},
      {"Message-ID: <a@c> <b@d>\r\n\r\n.\r\n", ""},
      {"Message-ID: <nobracket@c\r\n\r\n.\r\n", ""},
      {"Message-ID: <noat>\r\n\r\n.\r\n", ""},
      {"Message-ID: <" + std::string(250, 'x') + "@c>\r\n\r\n.\r\n", ""},
      {"Subject: none\r\n\r\nMessage-ID: <in-body@c>\r\n.\r\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UnsentMessageID(c.article), c.id) << c.article;
}

// A link at NewArticle once had its target posted; a pipe there would stall the start-up job.
TEST(ResendTest, UnsentArticleIsReadOnlyFromAPlainFile) {
  ScratchDirectory dir;
  ASSERT_TRUE(dir.Write("article", kArticle));
  ASSERT_TRUE(dir.Write("target", kArticle));
  ASSERT_TRUE(dir.MakeLink("link", dir.Sub("target")));
  ASSERT_TRUE(dir.MakeLink("dangling", dir.Sub("nothing")));
  // Nothing ever opens this pipe for writing, so a reader that waited for a writer would hang here
  // instead of failing.
  ASSERT_EQ(mkfifo(dir.Sub("pipe").c_str(), 0600), 0);
  ASSERT_TRUE(dir.MakeDir("folder"));
  ASSERT_TRUE(dir.Write("big", kArticle + std::string(100, 'x')));
  struct Case {
    const char* name;
    UnsentRead read;
  } cases[] = {
      {"article", UnsentRead::kRead},         {"link", UnsentRead::kNotPlainFile},
      {"dangling", UnsentRead::kNotPlainFile}, {"pipe", UnsentRead::kNotPlainFile},
      {"folder", UnsentRead::kNotPlainFile},   {"missing", UnsentRead::kMissing},
      {"big", UnsentRead::kUnreadable},
  };
  for (const Case& c : cases) {
    // The old content must be gone after every failure too, so a caller cannot take it for the
    // article. The bound leaves 10 bytes to spare for the plain file, and "big" exceeds it by 90.
    std::string article = "stale";
    EXPECT_EQ(ReadUnsentArticle(dir.Sub(c.name), kArticle.size() + 10, &article), c.read)
        << c.name;
    EXPECT_EQ(article, c.read == UnsentRead::kRead ? kArticle : "") << c.name;
  }
}

TEST(ResendTest, HeaderValuesForTheSentIndex) {
  EXPECT_EQ(OutgoingHeaderValue(kArticle, "Subject:"), "Hi");
  EXPECT_EQ(OutgoingHeaderValue(kArticle, "From:"), "Ann <a@x>");
  EXPECT_EQ(OutgoingHeaderValue(kArticle, "Organization:"), "");
}

}  // namespace
