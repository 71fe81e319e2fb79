// What the archive viewer finds in a kept or a sent article file.
#include "archive/ArchivedArticle.h"

#include <gtest/gtest.h>

namespace {

TEST(ArchivedArticleTest, KeptArticleShowsItsWholeBodyAfterTheHeaders) {
  ArchivedArticle a = SplitArchivedArticle(
      "Path: news!not-for-mail \nFrom: Jane Doe <jane@example.org> \nNewsgroups: comp.os.linux \n"
      "Subject: Kernel news \nDate: Mon, 2 Feb 2026 10:00:00 +0000 \n. \n"
      "First line \n \nAfter an empty line \n  \n",
      false);
  EXPECT_EQ(a.author, "Jane Doe <jane@example.org>");
  EXPECT_EQ(a.group, "comp.os.linux");
  EXPECT_EQ(a.subject, "Kernel news");
  EXPECT_EQ(a.date, "Mon, 2 Feb 2026 10:00:00 +0000");
  EXPECT_EQ(a.body, "First line \n \nAfter an empty line \n  \n");
  EXPECT_EQ(a.headerText.substr(0, 5), "Path:");
  EXPECT_TRUE(a.headerText.ends_with("+0000 \n")) << a.headerText;
}

TEST(ArchivedArticleTest, SentArticleReadsLikeAKeptOne) {
  ArchivedArticle a = SplitArchivedArticle(
      "From: me@example.org (Me)\r\nNewsgroups: alt.test\r\nSubject: Re: Hello\r\n"
      "\r\nMy reply.\r\n\r\nSecond paragraph.\r\n.\r\n",
      true);
  EXPECT_EQ(a.author, "me@example.org (Me)");
  EXPECT_EQ(a.group, "alt.test");
  EXPECT_EQ(a.subject, "Re: Hello");
  EXPECT_EQ(a.date, "");
  // The closing "." line shows as a blank line at the end.
  EXPECT_EQ(a.body, "My reply. \n \nSecond paragraph. \n  \n");
  EXPECT_EQ(a.headerText.find('\r'), std::string::npos);
}

// The sent copy is the article as posted, dot-stuffed; a kept one holds the text itself.
TEST(ArchivedArticleTest, DotStuffingOfSentArticlesIsUndone) {
  EXPECT_EQ(SplitArchivedArticle("Subject: x\r\n\r\n..hidden\r\n...\r\n.\r\n", true).body,
            ".hidden \n.. \n  \n");
  EXPECT_EQ(SplitArchivedArticle("Subject: x \n. \n..as kept \n  \n", false).body,
            "..as kept \n  \n");
}

// Header names count at the start of a header line only: not inside another header, and not in
// the body of an article that lacks the header.
TEST(ArchivedArticleTest, FieldsComeFromHeaderLinesOnly) {
  ArchivedArticle a = SplitArchivedArticle(
      "X-Original-From: Other <o@example.org> \nFrom: Real <r@example.org> \n"
      "X-Date: never \n. \nDate: in the body \nSubject: in the body \n  \n",
      false);
  EXPECT_EQ(a.author, "Real <r@example.org>");
  EXPECT_EQ(a.date, "");
  EXPECT_EQ(a.subject, "");
  EXPECT_EQ(a.body, "Date: in the body \nSubject: in the body \n  \n");
}

TEST(ArchivedArticleTest, WithoutAnEndOfHeadersTheBodyIsEmpty) {
  ArchivedArticle a = SplitArchivedArticle("From: A <a@example.org> \nSubject: Cut", false);
  EXPECT_EQ(a.author, "A <a@example.org>");
  EXPECT_EQ(a.subject, "Cut");
  EXPECT_EQ(a.body, "");
  // A sent file that does not end in its closing line keeps its last bytes.
  EXPECT_EQ(SplitArchivedArticle("Subject: x\r\n\r\nab.\r\n", true).body, "ab. \n");
}

}  // namespace
