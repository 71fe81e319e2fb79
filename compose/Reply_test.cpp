#include "compose/Reply.h"

#include <gtest/gtest.h>

#include "reader/StoredArticle.h"

namespace {

// A Currentarticle file: CRs stored as blanks, "\n. \n" after the headers, a two-blank line at
// the end.
std::string StoredLines(const std::string& text) {
  std::string out;
  for (size_t pos = 0; pos < text.size();) {
    size_t lf = text.find('\n', pos);
    if (lf == std::string::npos) lf = text.size();
    // Every line gets the blank and LF, including a last one that had no LF. An LF at the end of
    // the input adds no further empty line.
    out += text.substr(pos, lf - pos) + " \n";
    pos = lf + 1;
  }
  return out;
}

// The LF of the last header line and ". \n" together form the separator, so `headers` must not be
// empty.
std::string Stored(const std::string& headers, const std::string& body) {
  return StoredLines(headers) + ". \n" + StoredLines(body) + "  \n";
}

TEST(ReplyTest, HeaderNamesMatchAtLineStartsWithoutRegardToCase) {
  const std::string article = Stored(
      "Injection-Date: Mon, 1 Jan 2024\nfrom: Ann <ann@example.org>\nSUBJECT: Hi\n"
      "Date: Tue, 2 Jan 2024\nX-Message-ID: <wrong@x>\nMessage-ID: <m@x>\nNewsgroups: a.b,c.d\n"
      "Followup-To: poster\n",
      "Message-ID: <body@x>\nReferences: <body@x>\n");
  // "Injection-Date:" and "X-Message-ID:" contain wanted names but not at the line start, and the
  // body repeats two header names; none of these may be picked up.
  const ReplyValues v = ReadReplyValues(article);
  EXPECT_EQ(v.date, "Tue, 2 Jan 2024");
  EXPECT_EQ(v.from, "Ann <ann@example.org>");
  EXPECT_EQ(v.subject, "Hi");
  EXPECT_EQ(v.messageID, "<m@x>");
  EXPECT_EQ(v.newsgroups, "a.b,c.d");
  EXPECT_EQ(v.followupTo, "poster");
  // References appears only in the body: the article has none.
  EXPECT_EQ(v.references, "");
}

TEST(ReplyTest, FileWithoutSeparatorQuotesNothing) {
  // With no separator the whole text counts as headers, so the subject is still found while the
  // body is empty.
  const std::string article = "Subject: torn \nFrom: x \nbody line that never ends";
  EXPECT_EQ(StoredBody(article), "");
  EXPECT_EQ(QuoteForNews(StoredBody(article)), "");
  EXPECT_EQ(ReadReplyValues(article).subject, "torn");
}

// The answer splits the article where the reader's views split it: an article the server sent
// without header lines begins with the end line, and its body is still quoted.
TEST(ReplyTest, ArticleWithoutHeadersQuotesItsBody) {
  const std::string article = ". \nonly body \n  \n";
  std::string_view headers, body;
  ASSERT_TRUE(SplitStoredArticle(article, &headers, &body));
  EXPECT_EQ(StoredHeaders(article), headers);
  EXPECT_EQ(" \n" + std::string(StoredBody(article)), body);
  EXPECT_EQ(QuoteForMail(StoredBody(article)), ">only body\n> \n");
  EXPECT_EQ(ReadReplyValues(article).subject, "");
}

TEST(ReplyTest, QuotingKeepsStoredLinesAndEndsWithTheTwoBlankLine) {
  const std::string article = Stored("Subject: s\n", "first\n..dotted\n\nlast");
  // The closing two-blank line loses one blank as its stored end, which leaves "> ". The doubled
  // dots show that quoting does not undo dot-stuffing.
  EXPECT_EQ(QuoteForNews(StoredBody(article)), ">first\n>..dotted\n>\n>last\n> \n");
  EXPECT_EQ(QuoteForMail(StoredBody(article)), ">first\n>..dotted\n>\n>last\n> \n");
}

TEST(ReplyTest, LongLinesAreBrokenForNewsOnly) {
  const std::string line78(78, 'a');
  const std::string line79(79, 'b');
  // The stored blank is dropped before the length is measured, so this line counts as 78 and stays
  // whole.
  EXPECT_EQ(QuoteForNews(line78 + " \n"), ">" + line78 + "\n");
  // No blank between 61 and 78: cut after 60 characters, the rest on the next line.
  EXPECT_EQ(QuoteForNews(line79 + " \n"), ">" + line79.substr(0, 60) + "\n>" +
                                              line79.substr(60) + "\n");
  EXPECT_EQ(QuoteForMail(line79 + " \n"), ">" + line79 + "\n");
  // A blank at 78 is the break; the rest starts with that blank.
  const std::string spaced = std::string(78, 'c') + " tail";
  EXPECT_EQ(QuoteForNews(spaced + " \n"), ">" + std::string(78, 'c') + "\n> tail\n");
  // The nearest blank below 78 wins over one further down.
  const std::string words = std::string(62, 'd') + " " + std::string(10, 'e') + " " +
                            std::string(20, 'f');
  // The blanks are at 62 and 73. The search runs down from 77, so it stops at 73, and the rest
  // keeps that blank.
  EXPECT_EQ(QuoteForNews(words + " \n"),
            ">" + std::string(62, 'd') + " " + std::string(10, 'e') + "\n> " +
                std::string(20, 'f') + "\n");
}

TEST(ReplyTest, CutAfterSixtyNeverSplitsACharacter) {
  // The first "é" occupies bytes 59 and 60, so a cut at 60 would split it and moves back to 59.
  std::string text(59, 'x');
  for (int i = 0; i < 20; ++i) text += "é";
  const std::string quoted = QuoteForNews(text + " \n");
  // Starts after the ">" and stops before the LF, so the size is that of the quoted text alone.
  const std::string first = quoted.substr(1, quoted.find('\n') - 1);
  EXPECT_EQ(first.size(), 59u);
}

TEST(ReplyTest, AttributionIsWrappedAtABlank) {
  EXPECT_EQ(Attribution("Tue, 2 Jan 2024", "Ann <a@x>", false),
            "On Tue, 2 Jan 2024, Ann <a@x> wrote:\n\n");
  EXPECT_EQ(Attribution("D", "F", true), "On D, F wrote in News:\n\n");
  const std::string from = "Somebody With A Rather Long Name <somebody.long@example.org>";
  const std::string a = Attribution("Tue, 02 Jan 2024 10:00:00 GMT", from, false);
  // The text has 103 characters and index 79 lies inside the address, so the break falls on the
  // blank before "<", at index 66.
  ASSERT_GT(a.size(), 80u);
  const size_t lf = a.find('\n');
  EXPECT_LE(lf, 79u);
  // Putting the blank back restores the unbroken text, which shows that wrapping replaces one
  // character and adds none.
  EXPECT_EQ(std::string(a).replace(lf, 1, " "),
            "On Tue, 02 Jan 2024 10:00:00 GMT, " + from + " wrote:\n\n");
}

TEST(ReplyTest, ReplySubject) {
  struct Case {
    const char* subject;
    const char* reply;
  } cases[] = {
      {"Re: x", "Re: x"},  {"RE: x", "Re: x"}, {"re:x", "Re: x"}, {"Sv: x", "Re: x"},
      {"x", "Re: x"},      {"", "Re: "},       {"Red", "Re: Red"}, {"sv: x", "Re: sv: x"},
  };
  // "Red" begins with the right two letters but has no colon, so the full prefix is added.
  for (const Case& c : cases) EXPECT_EQ(ReplySubject(c.subject), c.reply) << c.subject;
}

}  // namespace
