// Records of the group file: what the HEAD and XOVER conversions make of an article, the bytes
// written, and the walks over an existing file.
#include <gtest/gtest.h>

#include <string>

#include "index/ArticleRules.h"
#include "index/FetchProgress.h"
#include "index/GroupFile.h"
#include "index/HeadLines.h"
#include "index/Miniheader.h"
#include "index/OverviewAnswer.h"
#include "index/OverviewLine.h"
#include "index/XoverBatches.h"

namespace {

std::string RecordOf(const Miniheader& record, bool read = false) {
  std::string text;
  AppendRecord(&text, record, read);
  return text;
}

TEST(OverviewLineTest, RecordIsWrittenByteForByte) {
  Miniheader record;
  char email[kEmailCapacity];
  ParseOverviewLine(
      "3000\tRe: Kernel panic\tAnn Lee <ann@example.com>\tSat, 7 Mar 2026 09:05:00 +0100\t"
      "<b@x>\t<a@x> <c@x>\t1234\t20\tXref: x\r\n",
      &record, email);
  EXPECT_EQ(RecordOf(record),
            "Re: Kernel panic\nAnn Lee \nSat, 7 Mar 2026 09:05:00 +0100\n<b@x>\n1\n<a@x> <c@x>\n");
  EXPECT_EQ(RecordOf(record, true),
            "Re: Kernel panic\nAnn Lee \nSat, 7 Mar 2026 09:05:00 +0100\n<b@x>\n0\n<a@x> <c@x>\n");
  EXPECT_STREQ(email, "ann@example.com");
}

TEST(OverviewLineTest, ReferencesNotStartingWithBracketAndShortLines) {
  Miniheader record;
  char email[kEmailCapacity];
  ParseOverviewLine("7\tSubject\tann@example.com\tdate\t<id@x>\t\t10\t2", &record, email);
  EXPECT_STREQ(record.references, "0");
  EXPECT_STREQ(record.author, "ann@example.com");
  EXPECT_STREQ(email, "");
  // A references field with text that does not open with "<" is no reference either: stored, it
  // would give the record a first reference that threads it under nothing.
  for (const char* field : {"a@x>", " <a@x>", "0", "none <a@x>"}) {
    ParseOverviewLine(std::string("7\tSubject\tann\tdate\t<id@x>\t") + field + "\t10\t2", &record,
                      email);
    EXPECT_STREQ(record.references, "0") << "field '" << field << "'";
  }
  // A line that ends early leaves the fields it lacks empty, and reads nothing beyond it.
  ParseOverviewLine("8\tOnly a subject", &record, email);
  EXPECT_EQ(RecordOf(record), "Only a subject\n\n\n\n1\n0\n");
}

TEST(OverviewLineTest, LongFieldsAreCutToCapacity) {
  Miniheader record;
  char email[kEmailCapacity];
  std::string references;
  while (references.size() < 7000) references += "<0123456789@example.com> ";
  std::string line = "9\t" + std::string(400, 's') + "\t" + std::string(200, 'f') + "\t" +
                     std::string(100, 'd') + "\t<" + std::string(300, 'i') + ">\t" + references;
  ParseOverviewLine(line, &record, email);
  EXPECT_EQ(std::string(record.subject).size(), 255u);
  EXPECT_EQ(std::string(record.author).size(), 127u);
  EXPECT_EQ(std::string(record.date).size(), 79u);
  EXPECT_EQ(std::string(record.messageID).size(), 255u);
  EXPECT_EQ(std::string(record.references), references.substr(0, 4999));
}

// A bare LF inside a field would split a record line in two and shift every record after it.
TEST(OverviewLineTest, LineBreaksInsideFieldsAreLeftOut) {
  Miniheader record;
  char email[kEmailCapacity];
  ParseOverviewLine("1\tTwo\nlines\tA\r <a@x>\tdate\t<id>\t\t1\t1", &record, email);
  EXPECT_STREQ(record.subject, "Twolines");
  EXPECT_STREQ(record.author, "A ");
}

TEST(OverviewAnswerTest, FindsEachArticleByItsExactNumber) {
  OverviewAnswer answer;
  answer.Text() = "12\tfirst\r\n13\tsecond\r\n015\tpadded\r\n17\tthird\r\n17\tagain\r\n";
  answer.Index();
  EXPECT_EQ(answer.LineCount(), 5u);
  EXPECT_EQ(answer.FirstLine(), "12\tfirst");
  EXPECT_EQ(answer.LineOf(13).value_or(""), "13\tsecond");
  EXPECT_EQ(answer.LineOf(17).value_or(""), "17\tthird");  // the first line of a number
  EXPECT_FALSE(answer.LineOf(15));                        // "015" is not written as "%lu"
  EXPECT_FALSE(answer.LineOf(14));
  EXPECT_FALSE(answer.LineOf(1));
}

TEST(OverviewAnswerTest, OutOfOrderAnswerStillFindsTheFirstLineOfANumber) {
  OverviewAnswer answer;
  answer.Text() = "20\ta\r\n5\tb\r\n20\tc\r\n";
  answer.Index();
  EXPECT_EQ(answer.LineOf(20).value_or(""), "20\ta");
  EXPECT_EQ(answer.LineOf(5).value_or(""), "5\tb");
  answer.Clear();
  answer.Index();
  EXPECT_TRUE(answer.Empty());
}

TEST(HeadLinesTest, TakesTheFourFieldsWithFoldedReferences) {
  Miniheader record;
  char email[kEmailCapacity];
  MessageIDFromHeadStatus("221 42 <id@example.com> head follows\r", &record);
  ParseHeadLines(
      "Path: a!b\r\nfrom: \"Ann Lee\" <ann@example.com>\r\nSUBJECT: Re: Help\r\n"
      "Date: Sat, 7 Mar 2026\r\nReferences: <a@x>\r\n  <b@x>\r\n <c@x> <d@x>\r\n   \r\n"
      "Organization: ends the references and is the fourth field\r\n"
      "Subject: later one is not taken\r\n",
      &record, email);
  EXPECT_EQ(RecordOf(record),
            "Re: Help\nAnn Lee\nSat, 7 Mar 2026\n<id@example.com>\n1\n<a@x><b@x><c@x> <d@x>\n");
  EXPECT_STREQ(email, "ann@example.com");
}

// Some servers fold a long References header with a line of blanks between the Message-IDs; the
// folded line after it still belongs to the field.
TEST(HeadLinesTest, ABlankFoldedLineWithoutBracketLeavesTheReferencesOpen) {
  Miniheader record;
  char email[kEmailCapacity];
  ParseHeadLines(
      "References: <a@x>\r\n   \r\n <b@x>\r\n  no id here\r\n <c@x>\r\nFrom: A <a@x>\r\n"
      "Subject: S\r\nDate: D\r\n",
      &record, email);
  EXPECT_STREQ(record.references, "<a@x><b@x><c@x>");
  // Neither blank line counted as a field: From, Subject and Date are all taken.
  EXPECT_STREQ(record.author, "A ");
  EXPECT_STREQ(record.subject, "S");
  EXPECT_STREQ(record.date, "D");
}

TEST(HeadLinesTest, TabFoldedReferencesEndTheFieldAndCount) {
  Miniheader record;
  char email[kEmailCapacity];
  ParseHeadLines(
      "References: <a@x>\r\n\t<b@x>\r\nFrom: A <a@x>\r\nSubject: S\r\nDate: D\r\n"
      "Subject: T\r\n",
      &record, email);
  // The tab line ended the references and counted as a field, so Date was the fourth and the
  // second Subject line is not looked at.
  EXPECT_STREQ(record.references, "<a@x>");
  EXPECT_STREQ(record.subject, "S");
  EXPECT_STREQ(record.date, "D");
}

TEST(HeadLinesTest, MissingAndEmptyReferences) {
  Miniheader record;
  char email[kEmailCapacity];
  ParseHeadLines("From: a@x\r\nSubject: S\r\nDate: D\r\n", &record, email);
  EXPECT_STREQ(record.references, "0");
  ParseHeadLines("From: a@x\r\nReferences: \r\nSubject: S\r\n", &record, email);
  EXPECT_STREQ(record.references, "");
  // Short lines never read past their end.
  ParseHeadLines("From:\r\nDate: \r\n", &record, email);
  EXPECT_STREQ(record.author, "");
  EXPECT_STREQ(record.date, "");
}

TEST(GroupFileTest, FindsTheNewestIDs) {
  std::string file = "260101 120000\n";
  for (int i = 0; i < 12; ++i) {
    file += "s" + std::to_string(i) + "\na\nd\n<" + std::to_string(i) + "@x>\n" +
            (i % 2 ? "1" : "0") + "\n0\n";
  }
  std::vector<std::string> newest = NewestMessageIDs(file, 10);
  ASSERT_EQ(newest.size(), 10u);
  EXPECT_EQ(newest.front(), "<11@x>");
  EXPECT_EQ(newest.back(), "<2@x>");
  EXPECT_EQ(NewestMessageIDs(file.substr(0, 14 + 6 * 2 + 3), 10).size(), 0u);
  EXPECT_TRUE(HasStampLine(file));
  EXPECT_FALSE(HasStampLine("990101 0100000\n"));
  EXPECT_TRUE(HasStampLine(kPlaceholderStampLine));
}

TEST(ArticleRulesTest, FilterFirstThenKillTypes) {
  const std::string kill = "spam@x\n000000\n1\nann@x\n261231\n0\n";
  const std::string filter = "Re:\nMAKE MONEY\n";
  auto judge = [&](const char* subject, const char* email) {
    return JudgeArticle(subject, email, kill, filter);
  };
  EXPECT_EQ(judge("Re: hello", "bob@x"), ArticleVerdict::kDrop);
  EXPECT_EQ(judge("re: hello", "bob@x"), ArticleVerdict::kUnread);  // case matters
  EXPECT_EQ(judge("hello", "spam@x"), ArticleVerdict::kDrop);
  EXPECT_EQ(judge("hello", "ann@x"), ArticleVerdict::kRead);
  EXPECT_EQ(judge("Re: hello", "ann@x"), ArticleVerdict::kDrop);
  EXPECT_EQ(judge("hello", ""), ArticleVerdict::kUnread);
  EXPECT_EQ(JudgeArticle("hello", "ann@x", std::nullopt, std::nullopt), ArticleVerdict::kUnread);
  // A kill file that ends before the kill type marks read instead of reading beyond it.
  EXPECT_EQ(JudgeArticle("hello", "ann@x", std::string("ann@x\n2612"), std::nullopt),
            ArticleVerdict::kRead);
  // A filter line without its LF is no expression.
  EXPECT_EQ(JudgeArticle("hello", "", std::nullopt, std::string("hello")),
            ArticleVerdict::kUnread);
}

TEST(XoverBatchesTest, BatchSizes) {
  EXPECT_EQ(PlanXover(1000, 1210).batch, 100);
  EXPECT_EQ(PlanXover(1000, 1210).extra, 10);
  EXPECT_EQ(PlanXover(1000, 1250).extra, 0);
  EXPECT_EQ(PlanXover(1000, 1050).batch, 50);
  EXPECT_EQ(PlanXover(1000, 1000).batch, 1);
  EXPECT_EQ(PlanXover(1000, 1114).extra, 14);
  EXPECT_EQ(PlanXover(1000, 1115).extra, 0);
}

TEST(FetchProgressTest, TwentyOneStepsOverTheRange) {
  FetchProgress progress(1, 10001);
  std::vector<int> steps;
  for (unsigned long n = 1; n <= 10101; ++n) {
    if (int step = progress.Advance(n)) steps.push_back(step);
  }
  ASSERT_EQ(steps.size(), 19u);  // steps 2 to 20 by the end of the last batch
  EXPECT_EQ(steps.back(), 20);
  // Numbers beyond the end never step past the bar's last marker.
  for (unsigned long n = 10102; n <= 20000; ++n) {
    if (int step = progress.Advance(n)) steps.push_back(step);
  }
  ASSERT_EQ(steps.size(), 20u);
  EXPECT_EQ(steps.front(), 2);
  EXPECT_EQ(steps.back(), 21);
}

}  // namespace
