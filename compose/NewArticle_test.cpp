/*
 * Checks the bytes of an outgoing article against literal text. Several tests start from one small
 * set of fields, change what they examine and search the formatted article for a stretch that
 * spans neighbouring lines, so order and line ends are checked along with the values. The
 * functions that join references, stuff dots, count lines and encode words are also called
 * directly with edge inputs.
 */
#include "compose/NewArticle.h"

#include <gtest/gtest.h>

namespace {

// Organization, references and noArchive keep their defaults, so the optional lines stay out until
// a test sets them. The 2 in lines is set by hand and agrees with ArticleLineCount for this body:
// one LF plus one.
ArticleFields Fields() {
  ArticleFields f;
  f.from = "Ann <ann@example.org>";
  f.newsgroups = "local.test";
  f.subject = "Hello";
  f.date = "Thu, 05 Mar 2026 00:07:30 GMT";
  f.lines = 2;
  f.messageID = "<QX.iCAC1ABC@example.org>";
  f.body = "one\ntwo";
  return f;
}

TEST(NewArticleTest, NewArticleHasTheFixedHeaderOrder) {
  EXPECT_EQ(FormatNewArticle(Fields()),
            "Path: not-for-mail\r\n"
            "From: Ann <ann@example.org>\r\n"
            "Newsgroups: local.test\r\n"
            "Subject: Hello\r\n"
            "Date: Thu, 05 Mar 2026 00:07:30 GMT\r\n"
            "Lines: 2\r\n"
            "Distribution: world\r\n"
            "Message-ID: <QX.iCAC1ABC@example.org>\r\n"
            "X-Newsreader: Orvik 1.0b (Linux)\r\n"
            "\r\n"
            "one\r\ntwo\r\n.\r\n");
}

TEST(NewArticleTest, FollowUpWithOrganizationAndNoArchive) {
  ArticleFields f = Fields();
  f.organization = "Example Org";
  f.references = FollowUpReferences("<a@x> <b@x>", "<c@x>");
  f.noArchive = true;
  const std::string article = FormatNewArticle(f);
  // The searched text starts at the end of the Date line and runs through Lines, so an
  // Organization line in another place fails too.
  EXPECT_NE(article.find("GMT\r\nOrganization: Example Org\r\nLines: 2\r\n"), std::string::npos);
  EXPECT_NE(article.find("example.org>\r\nReferences: <a@x> <b@x> <c@x>\r\n"
                         "X-No-Archive: yes\r\nX-Newsreader: "),
            std::string::npos);
}

TEST(NewArticleTest, ReferencesOfAnArticleWithoutReferences) {
  EXPECT_EQ(FollowUpReferences("", "<c@x>"), "<c@x>");
  EXPECT_EQ(FollowUpReferences("<a@x>", ""), "<a@x>");
}

TEST(NewArticleTest, BodyLinesAreDotStuffed) {
  struct Case {
    const char* body;
    const char* sent;
  } cases[] = {
      {"plain", "plain\r\n.\r\n"},
      {".dot\n.\n..two", "..dot\r\n..\r\n...two\r\n.\r\n"},
      {"ends with LF\n", "ends with LF\r\n\r\n.\r\n"},
      {"", "\r\n.\r\n"},
      {"a\r\nb\0c", "a\r\nb\r\n.\r\n"},
  };
  // Each body is passed as a C string and ends at its first NUL, so the last case hands over only
  // "a\r\nb".
  for (const Case& c : cases) EXPECT_EQ(DotStuffedBody(c.body), c.sent) << c.body;
  // The explicit length of 3 carries the NUL into the view; without it the view would stop after
  // "x".
  EXPECT_EQ(DotStuffedBody(std::string_view("x\0y", 3)), "xy\r\n.\r\n");
}

TEST(NewArticleTest, CrosspostLimitAndLineBreaks) {
  // Six groups have five commas, which equals kMaxCrosspostCommas and still passes; the seventh
  // group brings the sixth comma.
  EXPECT_FALSE(TooManyGroups("a,b,c,d,e,f"));
  EXPECT_TRUE(TooManyGroups("a,b,c,d,e,f,g"));
  EXPECT_FALSE(BreaksLine("Hello there"));
  EXPECT_TRUE(BreaksLine("Hello\r\nNewsgroups: alt.spam"));
  EXPECT_TRUE(BreaksLine("x\ny"));
  EXPECT_TRUE(BreaksLine(std::string_view("x\0y", 3)));
}

TEST(NewArticleTest, LineCount) {
  EXPECT_EQ(ArticleLineCount("one", 0, 0), 1);
  // Two LFs count as three body lines, and the four signature lines make 7. In the next check the
  // empty body still counts as one line.
  EXPECT_EQ(ArticleLineCount("one\ntwo\n", 4, 0), 7);
  EXPECT_EQ(ArticleLineCount("", 0, 6), 7);
}

TEST(NewArticleTest, NonAsciiArticleCarriesMimeAndEncodedWords) {
  ArticleFields f = Fields();
  f.from = "Jürgen Müller <jm@example.org>";
  f.subject = "Grüße";
  f.body = "Schöne Grüße";
  const std::string article = FormatNewArticle(f);
  // The address stays outside the encoded word; only the name before it is encoded.
  EXPECT_NE(article.find("From: =?UTF-8?B?SsO8cmdlbiBNw7xsbGVy?= <jm@example.org>\r\n"),
            std::string::npos) << article;
  EXPECT_NE(article.find("Subject: =?UTF-8?B?R3LDvMOfZQ==?=\r\n"), std::string::npos);
  EXPECT_NE(article.find("X-Newsreader: Orvik 1.0b (Linux)\r\nMIME-Version: 1.0\r\n"
                         "Content-Type: text/plain; charset=UTF-8\r\n"
                         "Content-Transfer-Encoding: 8bit\r\n\r\nSchöne Grüße\r\n.\r\n"),
            std::string::npos);
}

TEST(NewArticleTest, LongEncodedSubjectIsSplitIntoWordsAtCharacters) {
  std::string subject;
  for (int i = 0; i < 40; ++i) subject += "ä";  // 80 bytes
  const std::string encoded = EncodeHeaderWords(subject);
  size_t words = 0;
  size_t pos = 0;
  while (pos < encoded.size()) {
    size_t end = encoded.find(' ', pos);
    if (end == std::string::npos) end = encoded.size();
    EXPECT_LE(end - pos, 75u);
    EXPECT_EQ(encoded.substr(pos, 10), "=?UTF-8?B?");
    ++words;
    // Steps over the separating blank; after the last word this lands past the end and stops the
    // loop.
    pos = end + 1;
  }
  // "=?UTF-8?B?" and "?=" take 12 of the 75 characters, which leaves room for 60 of base64, or 45
  // bytes. The 80 bytes of two-byte characters therefore go as 44 and 36.
  EXPECT_EQ(words, 2u);
  // 44 bytes (22 characters) in the first word: the 23rd would split past 45 bytes.
  EXPECT_EQ(encoded.substr(0, encoded.find(' ')).size(), 10u + 60u + 2u);
}

}  // namespace
