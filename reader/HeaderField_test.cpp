// The one header lookup: a name matches at the start of a line in any case, the value begins
// after one blank, and the continuation lines of a folded header come with it; every reader of
// headers (an answer, a resend, the sender's address, the archives) finds the same line.
#include "reader/HeaderField.h"

#include <gtest/gtest.h>

#include "archive/ArchiveIndex.h"
#include "archive/ArchivedArticle.h"
#include "compose/Reply.h"
#include "compose/Resend.h"
#include "reader/ArticleFetch.h"

namespace {

TEST(HeaderFieldTest, FindsTheFirstLineWithTheNameAndItsContinuations) {
  constexpr size_t npos = std::string_view::npos;
  struct Case {
    const char* name;
    std::string headers;
    size_t start;
    std::string line, folded;
    bool lineEnded, foldedEnded;
  } cases[] = {
      {"plain", "From: a \nSubject: s \n", 9, "s ", "s ", true, true},
      {"any case", "SUBJECT: s\r\n", 0, "s\r", "s\r", true, true},
      {"the first of two", "subject: one\nSubject: two\n", 0, "one", "one", true, true},
      {"only at a line start", "X-Subject: no\nA: Subject: no\n", npos, "", "", false, false},
      {"one blank only", "Subject:  two\n", 0, " two", " two", true, true},
      {"no blank", "Subject:x\n", 0, "x", "x", true, true},
      {"missing", "From: a\n", npos, "", "", false, false},
      {"empty value at the end", "From: a\nSubject:", 8, "", "", false, false},
      {"no LF at the end", "Subject: s", 0, "s", "s", false, false},
      {"folded", "Subject: a \n b \n\tc \nFrom: x \n", 0, "a ", "a \n b \n\tc ", true, true},
      {"folded CR LF", "Subject: a\r\n b\r\n", 0, "a\r", "a\r\n b\r", true, true},
      {"folded to the end", "Subject: a\n b", 0, "a", "a\n b", true, false},
      {"after an empty line", "\nSubject: s\n", 1, "s", "s", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HeaderField field = FindHeaderField(c.headers, "Subject:");
    EXPECT_EQ(field.start, c.start);
    EXPECT_EQ(field.Found(), c.start != npos);
    EXPECT_EQ(field.line, c.line);
    EXPECT_EQ(field.folded, c.folded);
    EXPECT_EQ(field.lineEnded, c.lineEnded);
    EXPECT_EQ(field.foldedEnded, c.foldedEnded);
  }
}

TEST(HeaderFieldTest, UnfoldingTakesOutTheLineEnds) {
  EXPECT_EQ(UnfoldHeaderValue("a\r\n b\r\n\tc"), "a b\tc");
  EXPECT_EQ(UnfoldHeaderValue("a \n b "), "a  b ");
  EXPECT_EQ(UnfoldHeaderValue("a\rb"), "a\rb");
  EXPECT_EQ(UnfoldHeaderValue(""), "");
}

// The readers of headers once matched names their own ways (the archives and the sender's
// address only in the case "From:", the answer and the resend in any case): a header written in
// capitals is now found by all of them, and a header named only inside another line by none.
TEST(HeaderFieldTest, EveryReaderOfHeadersFindsTheSameLine) {
  const std::string stored =
      "X-Original-From: Eve <eve@example.org> \nFROM: Ann <ann@example.org> \n"
      "subject: Hello \n. \nFrom: Body <body@example.org> \n  \n";
  EXPECT_EQ(ReadReplyValues(stored).from, "Ann <ann@example.org>");
  EXPECT_EQ(ReadReplyValues(stored).subject, "Hello");
  EXPECT_EQ(SenderAddressOf(StoredHeaders(stored)), "ann@example.org");
  const ArchivedArticle kept = SplitArchivedArticle(stored, false);
  EXPECT_EQ(kept.author, "Ann <ann@example.org>");
  EXPECT_EQ(kept.subject, "Hello");
  std::string subject, author;
  ASSERT_TRUE(ArchiveEntryOf(stored, &subject, &author));
  EXPECT_EQ(author, "Ann ");
  EXPECT_EQ(subject, "Hello ");

  const std::string outgoing =
      "X-Original-From: Eve <eve@example.org>\r\nFROM: Ann <ann@example.org>\r\n"
      "subject: Hello\r\n\r\nFrom: Body <body@example.org>\r\n.\r\n";
  EXPECT_EQ(OutgoingHeaderValue(outgoing, "From:"), "Ann <ann@example.org>");
  EXPECT_EQ(OutgoingHeaderValue(outgoing, "Subject:"), "Hello");
  const ArchivedArticle sent = SplitArchivedArticle(outgoing, true);
  EXPECT_EQ(sent.author, "Ann <ann@example.org>");
  EXPECT_EQ(sent.subject, "Hello");
}

// A folded header is read whole where the reader wants its value whole, and by its first line
// where an answer quotes it.
TEST(HeaderFieldTest, FoldedHeadersJoinWhereTheirReadersJoinThem) {
  const std::string stored = "From: Ann \n <ann@example.org> \nSubject: a \n b \n. \nx \n  \n";
  EXPECT_EQ(SenderAddressOf(StoredHeaders(stored)), "ann@example.org");
  EXPECT_EQ(ReadReplyValues(stored).subject, "a");
  const std::string outgoing = "Subject: a\r\n b\r\nFrom: x\r\n\r\nbody\r\n.\r\n";
  EXPECT_EQ(OutgoingHeaderValue(outgoing, "Subject:"), "a b");
}

}  // namespace
