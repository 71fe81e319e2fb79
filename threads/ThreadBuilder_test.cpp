// The thread list and the article list built from record areas written by hand, and the indexed
// builders compared with the plain scans over many random group files.
#include "threads/ThreadBuilder.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "index/ArticleLookups.h"
#include "tests/support/GroupFiles.h"
#include "tests/support/RandomGroupFiles.h"
#include "tests/support/ReferenceThreads.h"
#include "threads/ThreadIndex.h"

namespace {

// The author and date are made from the subject, so a test can tell a row's expected texts from
// the subject alone: subject "A" gives "Author of A" and "Date of A".
TestRecord Rec(std::string subject, std::string id, std::string flag, std::string refs) {
  return TestRecord{subject, "Author of " + subject, "Date of " + subject, id, flag, refs};
}

// The rows are turned into the plain scans' own row types, so that whole lists can be compared
// with one equality check.
reference::ThreadRow Plain(const ThreadRowText& row) {
  return {row.subject, row.count, row.author, row.index, row.root};
}
reference::ArticleRow Plain(const ArticleRowText& row) {
  return {row.marker, row.subject, row.author, row.date, row.index};
}

// The area is taken by value because the rows' subjects and authors are views into it: they are
// made into strings here, before the copy goes away on return.
std::vector<ThreadRowText> Rows(std::string area, bool unreadOnly, bool noCount,
                                long long* total = nullptr) {
  // The literal with length 2 is a line feed and its terminating NUL. Both are kept out of the
  // size passed on, so they lie just behind the area the builder is told of.
  area += std::string("\n", 2);
  ThreadListRows list = ReadThreadList(area.data(), area.size() - 2, unreadOnly, noCount);
  std::vector<ThreadRowText> rows;
  for (const ThreadRow& row : list.rows) rows.push_back(RowText(row));
  if (total) *total = list.total;
  return rows;
}

// What one call of BuildArticleList yields, with the rows already made into text so that they do
// not depend on the area any more.
struct ArticleResult {
  std::vector<ArticleRowText> rows;  // the rows as text, warnings included
  int articles = 0;
  bool cutShort = false;
  // Filled with -1, which is no offset, so that a 0 found after the last row must have been
  // written by the builder. A list of 6000 rows or more makes the table grow.
  std::vector<int32_t> posIndex = std::vector<int32_t>(6000, -1);
  // A start value that none of the expected row counts gives, so a builder that left it unset
  // would show.
  int posEnd = 12345;
};

// Goes the way of a selection in the list: the record at `selectedRow` gives the thread key, and
// the key gives the article list. The row is a record index counted from 0, not a row of the
// thread list.
ArticleResult Articles(std::string area, int selectedRow, bool unreadOnly) {
  ArticleResult result;
  std::string key, id;
  if (!FindSelectedRecordKeys(area.data(), area.size(), selectedRow, kThreadIDCapacity, &key,
                              &id)) {
    // ADD_FAILURE rather than an ASSERT, which cannot be used in a function that returns a value.
    // The caller goes on with an empty result.
    ADD_FAILURE() << "no record " << selectedRow;
    return result;
  }
  ArticleListRows built =
      BuildArticleList(area.data(), area.size(), key, unreadOnly, &result.posIndex, &result.posEnd);
  for (const ArticleRow& row : built.rows) {
    result.rows.push_back(RowText(area.data(), area.size(), row));
  }
  // The warning rows come after the article rows, so for a list cut short `rows` holds two more
  // than `articles`.
  for (const ArticleRowText& row : built.warningRows) result.rows.push_back(row);
  result.articles = built.articles;
  result.cutShort = built.cutShort;
  return result;
}

// Starter A, reply B, and C answering B; then a thread whose starter X is missing.
std::vector<TestRecord> SmallGroup() {
  // The records are numbered 0 to 4 in this order. Y1 stands between B and C, so the two threads
  // are interleaved, and Y2 has no blank between its references.
  return {Rec("A", "<a@x>", "1", "0"), Rec("B", "<b@x>", "0", "<a@x>"),
          Rec("Y1", "<y1@x>", "1", "<x@x>"), Rec("C", "<c@x>", "1", "<a@x> <b@x>"),
          Rec("Y2", "<y2@x>", "0", "<x@x><y1@x>")};
}

TEST(BuildThreadList, OneRowPerThreadAtItsStarterOrItsFirstRecord) {
  long long total = 0;
  auto rows = Rows(RecordAreaText(SmallGroup()), false, false, &total);
  // A's row counts A, B and C. Y1 opens the second row at record 2 because no record holds <x@x>
  // and none before it names it; Y2 names it later and is counted there.
  std::vector<ThreadRowText> expected = {{"A", "3", "Author of A", "0", true},
                                         {"Y1", "2", "Author of Y1", "2", false}};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(total, 5);
}

TEST(BuildThreadList, UnreadOnlyCountsUnreadRecordsAndRowsStartAtAnUnreadReply) {
  std::vector<TestRecord> records = {
      Rec("Old", "<o@x>", "0", "0"),     Rec("S", "<s@x>", "0", "0"),
      Rec("R1", "<r1@x>", "1", "<s@x>"), Rec("R2", "<r2@x>", "0", "<s@x>"),
      Rec("T", "<t@x>", "1", "0"),       Rec("T1", "<t1@x>", "1", "<t@x>")};
  // Old and S are read and come before the first unread record, so the listing begins at record 2.
  // S being read, R1 opens the row for its thread, with a count of 1 since R2 is read too. T
  // counts itself and T1.
  std::vector<ThreadRowText> expected = {{"R1", "1", "Author of R1", "2", false},
                                         {"T", "2", "Author of T", "4", true}};
  EXPECT_EQ(Rows(RecordAreaText(records), true, false), expected);
  // No unread record at all: no row.
  for (auto& r : records) r.flag = "0";
  // With nothing unread, the search for the first record to list runs past the last one.
  EXPECT_TRUE(Rows(RecordAreaText(records), true, false).empty());
}

TEST(BuildThreadList, NoCountShowsOneAndStillOneRowPerThread) {
  long long total = 0;
  // Without counting, B, C and Y2 must still open no row of their own: that rests on the lookup of
  // earlier records, not on lines blanked by a count. The total is then the number of rows, 2
  // instead of 5.
  auto rows = Rows(RecordAreaText(SmallGroup()), false, true, &total);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].count, "1");
  EXPECT_EQ(rows[1].count, "1");
  EXPECT_EQ(total, 2);
}

TEST(BuildThreadList, LongSubjectsAreCutTo39CharactersAndAClose) {
  std::string subject45(45, 's');
  std::string subject39(39, 't');
  auto rows =
      Rows(RecordAreaText({Rec(subject45, "<a@x>", "1", "0"), Rec(subject39, "<b@x>", "1", "0")}),
           false, false);
  ASSERT_EQ(rows.size(), 2u);
  // The ">" comes on top of the 39 characters, so the cut subject has 40. A subject of exactly 39
  // is left whole.
  EXPECT_EQ(rows[0].subject, std::string(39, 's') + ">");
  EXPECT_EQ(rows[1].subject, subject39);
}

// Message-IDs whose bodies the index hashes alike (found by search: one pair differs at the
// front, one only in its last bytes) are never taken for each other: A's reply counts with A,
// and C, answering B's reply whose Message-ID is A's twin, is followed to B's thread.
TEST(BuildThreadList, BodiesThatHashAlikeStayApart) {
  const std::string kTwins[][2] = {
      {"<0001677a.thread@news.example.org>", "<0001d054.thread@news.example.org>"},
      {"<thread.start@news.example.00015b86>", "<thread.start@news.example.0001a8cc>"}};
  for (const auto& twins : kTwins) {
    // Checks that the pairs still collide. Should the hash change, the test would otherwise pass
    // without testing anything, and new twins would have to be searched for. The first character
    // is left off because the index hashes bodies, which begin after the "<".
    ASSERT_EQ(static_cast<uint32_t>(HashKeyText(twins[0].substr(1))),
              static_cast<uint32_t>(HashKeyText(twins[1].substr(1))));
    auto rows =
        Rows(RecordAreaText({Rec("A", twins[0], "1", "0"), Rec("Re: A", "<ra@x>", "1", twins[0]),
                             Rec("B", "<b@x>", "1", "0"), Rec("Re: B", twins[1], "1", "<b@x>"),
                             Rec("C", "<c@x>", "1", twins[1])}),
             false, false);
    // B's row counts B, its reply and C. Were the twins mixed up, C would be led to A's thread and
    // the counts would no longer be 2 and 3.
    std::vector<ThreadRowText> expected = {{"A", "2", "Author of A", "0", true},
                                           {"B", "3", "Author of B", "2", true}};
    EXPECT_EQ(rows, expected) << twins[0];
  }
}

TEST(BuildThreadList, EmptyAreaAndTruncatedLastRecord) {
  EXPECT_TRUE(Rows("", false, false).empty());
  // The last record ends after its date line, so it is no complete record and opens no row.
  std::string area = RecordAreaText({Rec("A", "<a@x>", "1", "0")}) + "Cut\nAuthor\nDate\n";
  auto rows = Rows(area, false, false);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].count, "1");
}

TEST(BuildArticleList, MarkersSubjectsDatesAndPositions) {
  std::string area = RecordAreaText(SmallGroup());
  ArticleResult result = Articles(area, 3, false);  // C: its thread is A's
  ASSERT_EQ(result.rows.size(), 3u);
  EXPECT_EQ(result.rows[0], (ArticleRowText{">", "  A     ", "Author of A", "  [Date of A]", "0"}));
  EXPECT_EQ(result.rows[1], (ArticleRowText{"+", "  B     ", "Author of B", "  [Date of B]", "1"}));
  // C's References line holds two ">", which makes depth 2: "+", one blank, "+". B, at depth 1,
  // has the bare "+".
  EXPECT_EQ(result.rows[2].marker, "+ +");
  EXPECT_EQ(result.rows[2].index, "3");
  EXPECT_FALSE(result.cutShort);
  EXPECT_EQ(result.posEnd, 2);
  const auto& records = SmallGroup();
  EXPECT_EQ(result.posIndex[0], 0);
  EXPECT_EQ(result.posIndex[1], static_cast<int32_t>(RecordText(records[0]).size()));
  // The offsets are those of the records in the area, not of the rows: C is the third row but the
  // fourth record, so Y1's length counts although Y1 is not listed.
  EXPECT_EQ(result.posIndex[2],
            static_cast<int32_t>(RecordAreaText({records[0], records[1], records[2]}).size()));
  EXPECT_EQ(result.posIndex[3], 0);
  // Unread only leaves out B.
  ArticleResult unread = Articles(area, 0, true);
  ASSERT_EQ(unread.rows.size(), 2u);
  EXPECT_EQ(unread.rows[1].index, "3");
  EXPECT_EQ(unread.posEnd, 1);
}

TEST(BuildArticleList, DepthThreeAndAMissingStarter) {
  std::string area = RecordAreaText({Rec("Q", "<q@x>", "1", "<gone@x> <p@x> <o@x>")});
  ArticleResult result = Articles(area, 0, false);
  ASSERT_EQ(result.rows.size(), 1u);
  // Three references give two blanks between the signs. The marker begins with "+" since Q's own
  // Message-ID is not the thread's key, though Q is the one article listed.
  EXPECT_EQ(result.rows[0].marker, "+  +");
}

TEST(BuildArticleList, ATruncatedLastRecordCutsTheListShortWithTwoWarningRows) {
  std::string area = RecordAreaText(SmallGroup()) + "Cut\nAuthor\n";
  ArticleResult result = Articles(area, 0, false);
  ASSERT_EQ(result.rows.size(), 5u);
  EXPECT_TRUE(result.cutShort);
  // The two warning rows are not articles: they are in neither this count nor the position table,
  // so `posEnd` stays 2.
  EXPECT_EQ(result.articles, 3);
  EXPECT_EQ(result.rows[3], (ArticleRowText{" ", " ", " ", " ", " "}));
  const ArticleRowText& warning = result.rows[4];
  EXPECT_EQ(warning.marker, "Warning:");
  EXPECT_EQ(warning.subject, "News list creation exited early @ *around*");
  const size_t visited = RecordAreaText(SmallGroup()).size();
  const size_t left = area.size() - visited;
  // The percentage is rounded down, and the byte count shown is one less than what is left: the 11
  // bytes of "Cut" and "Author" with their line feeds show as 10.
  EXPECT_EQ(warning.author,
            " " + std::to_string(visited * 100 / area.size()) + "% " + std::to_string(left - 1));
  EXPECT_EQ(warning.date, " bytes remaining.");
  EXPECT_EQ(result.posEnd, 2);
  // One stray byte after the last record is no cut.
  EXPECT_FALSE(Articles(RecordAreaText(SmallGroup()) + "x", 0, false).cutShort);
}

TEST(BuildArticleList, TheTableGrowsBeyond5999Rows) {
  std::vector<TestRecord> records = {Rec("S", "<s@x>", "1", "0")};
  // With S this makes 6501 articles. The table of 6000 entries must grow to hold them and the
  // closing 0 at entry 6501; doubling brings it to 12000.
  for (int i = 0; i < 6500; ++i) {
    records.push_back(Rec("R", "<r" + std::to_string(i) + "@x>", "1", "<s@x>"));
  }
  std::string area = RecordAreaText(records);
  ArticleResult result = Articles(area, 0, false);
  EXPECT_EQ(result.posEnd, 6500);
  ASSERT_GT(result.posIndex.size(), 6501u);
  size_t offset = 0;
  for (int row = 0; row <= 6500; ++row) {
    ASSERT_EQ(result.posIndex[row], static_cast<int32_t>(offset)) << row;
    offset += RecordText(records[row]).size();
  }
  EXPECT_EQ(result.posIndex[6501], 0);
}

// A reply whose References were cut to its parent (C names only B, itself a reply to A), and a
// loop of replies naming each other (L1, L2): every article is reached from one row.
TEST(BuildThreadList, FollowsAFirstReferenceThatNamesAReply) {
  const std::string area = RecordAreaText(
      {Rec("A", "<a@x>", "1", "0"), Rec("C", "<c@x>", "1", "<b@x>"),
       Rec("B", "<b@x>", "1", "<a@x>"), Rec("L1", "<l1@x>", "1", "<l2@x>"),
       Rec("L2", "<l2@x>", "1", "<l1@x> <a@x>")});
  // C comes before its parent B in the file and is still led through B to A. L2 also names A, but
  // as its second reference; the first one is followed, so L2 stays in the loop with L1.
  EXPECT_EQ(Rows(area, false, false),
            (std::vector<ThreadRowText>{{"A", "3", "Author of A", "0", true},
                                        {"L1", "2", "Author of L1", "3", true}}));
  EXPECT_EQ(Articles(area, 1, false).rows.size(), 3u);  // C's row opens A's thread
  EXPECT_EQ(Articles(area, 3, false).rows.size(), 2u);
  // The loop has no article without references, yet its key is the Message-ID of L1, so L1 is
  // marked as the starting article.
  EXPECT_EQ(Articles(area, 3, false).rows[0].marker, ">");  // the loop starts at L1
}

// Over group files of unique Message-IDs whose references name any article, present or not
// (cut References, loops, an article naming itself): in the all view every record is counted in
// exactly one row and listed in that row's article list.
TEST(BuildThreadList, EveryRecordIsInExactlyOneRow) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    const int records = 1 + static_cast<int>(random() % 40);
    std::vector<TestRecord> group;
    for (int i = 0; i < records; ++i) {
      std::string references = "0";
      if (random() % 4 != 0) {
        references.clear();
        for (int d = 1 + static_cast<int>(random() % 3); d > 0; --d) {
          // The group holds at most the numbers 0 to 39 while references go up to 49, so some may
          // name articles that are not in the file. A number may also be the record's own or that
          // of a later record.
          references += (references.empty() ? "<" : " <") + std::to_string(random() % 50) + "@x>";
        }
      }
      group.push_back(Rec("S" + std::to_string(i), "<" + std::to_string(i) + "@x>",
                          random() % 2 ? "1" : "0", references));
    }
    const std::string area = RecordAreaText(group);
    // The list's rows point into this copy, so it has to live as long as they are used.
    std::string copy = area + std::string("\n", 2);
    ThreadListRows list = ReadThreadList(copy.data(), area.size(), false, false);
    EXPECT_EQ(list.total, records) << "seed " << seed;
    // Counted per record because the total alone could hide a fault: one record listed twice and
    // another not at all would still add up.
    std::vector<int> listed(records, 0);
    for (const ThreadRow& row : list.rows) {
      ArticleResult articles = Articles(area, static_cast<int>(row.record), false);
      EXPECT_EQ(articles.articles, row.count) << "seed " << seed << " row " << row.record;
      for (const ArticleRowText& article : articles.rows) ++listed[std::stoi(article.index)];
    }
    for (int i = 0; i < records; ++i) EXPECT_EQ(listed[i], 1) << "seed " << seed << " record " << i;
  }
}

// Rows handed over in batches, listed on a thread of their own, are ReadThreadList's rows in its
// order, whatever the batches' size; small areas and both views included.
TEST(ReadThreadListInBatches, TakesTheRowsOfReadThreadListInOrder) {
  std::vector<std::string> areas = {RecordAreaText(SmallGroup()),
                                    GenerateCutReferencesArea(3000, 5)};
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    areas.push_back(RandomRecordArea(random));
  }
  // A threshold of 0 puts even the smallest area on a thread of its own. The last layout has the
  // default values, with which an area under 4 MiB is listed on the calling thread and taken in
  // one batch.
  const RowBatchLayout kLayouts[] = {{1, 0}, {7, 0}, {4096, size_t{4} << 20}};
  for (size_t a = 0; a < areas.size(); ++a) {
    const std::string area = areas[a] + std::string("\n", 2);
    const size_t size = areas[a].size();
    for (bool unreadOnly : {false, true}) {
      const ThreadListRows whole = ReadThreadList(area.data(), size, unreadOnly, false);
      std::vector<ThreadRowText> expected;
      for (const ThreadRow& row : whole.rows) expected.push_back(RowText(row));
      for (const RowBatchLayout& layout : kLayouts) {
        std::vector<ThreadRowText> taken;
        size_t batches = 0;
        const ThreadListRows list = ReadThreadListInBatches(
            area.data(), size, unreadOnly, false, nullptr,
            [&](std::vector<ThreadRow>& rows) {
              ++batches;
              // An area listed on the calling thread comes as a single batch whatever `batchRows`
              // is, so the length of the whole list is allowed too.
              EXPECT_LE(rows.size(), std::max<size_t>(layout.batchRows, whole.rows.size()));
              for (const ThreadRow& row : rows) taken.push_back(RowText(row));
            },
            layout);
        EXPECT_EQ(taken, expected) << "area " << a << " batches of " << layout.batchRows;
        EXPECT_EQ(list.total, whole.total);
        EXPECT_EQ(list.built, whole.built);
        EXPECT_TRUE(list.rows.empty());
        // In batches of one, each row is handed over as soon as it is found and nothing is left
        // for a last batch. A list without rows makes no call at all, as empty batches are not
        // handed over.
        if (layout.batchRows == 1) EXPECT_EQ(batches, expected.size());
      }
    }
  }
}

// What the taker throws reaches the caller once the listing thread has ended; nothing is taken
// after it.
TEST(ReadThreadListInBatches, ATakerThatThrowsLeavesNoThreadBehind) {
  const std::string area = GenerateCutReferencesArea(3000, 9) + std::string("\n", 2);
  int taken = 0;
  EXPECT_THROW(ReadThreadListInBatches(
                   area.data(), area.size() - 2, false, false, nullptr,
                   [&](std::vector<ThreadRow>&) {
                     // Throws on the second batch of three rows while the lister goes on. The
                     // batches after it are still fetched but dropped, until the lister has ended
                     // and can be joined; a thread left unjoined would end the whole test program.
                     if (++taken == 2) throw std::runtime_error("full");
                   },
                   RowBatchLayout{3, 0}),
               std::runtime_error);
  EXPECT_EQ(taken, 2);
}

// A decoded subject is cut by characters: two- to four-byte characters are never split.
TEST(Utf8PrefixLength, CountsCharactersNotBytes) {
  EXPECT_EQ(Utf8PrefixLength("abc", 39), 3u);
  EXPECT_EQ(Utf8PrefixLength("abc", 2), 2u);
  EXPECT_EQ(Utf8PrefixLength("\xc3\xb6\xc3\xb6", 1), 2u);               // öö
  // The "b" is a literal of its own because it is a hex digit and would otherwise be read as part
  // of the escape before it. The characters take 1, 3, 4 and 1 bytes, so two of them end at byte 4
  // and three at byte 8.
  EXPECT_EQ(Utf8PrefixLength("a\xe2\x82\xac\xf0\x9f\x99\x82" "b", 2), 4u);  // a€🙂b
  EXPECT_EQ(Utf8PrefixLength("a\xe2\x82\xac\xf0\x9f\x99\x82" "b", 3), 8u);
  EXPECT_EQ(Utf8PrefixLength("", 0), 0u);
  EXPECT_EQ(Utf8PrefixLength("ab", 0), 0u);
}

TEST(ThreadBuildersAgreeWithThePlainScans, OverManyRandomGroupFiles) {
  for (uint32_t seed = 1; seed <= 1500; ++seed) {
    std::mt19937 random(seed);
    const std::string area = RandomRecordArea(random);
    for (bool unreadOnly : {false, true}) {
      for (bool noCount : {false, true}) {
        const std::string padded = area + std::string("\n", 2);
        // Each builder gets a copy of its own, so that whatever one writes cannot change what the
        // other reads. `padded` stays untouched for the comparison after the run.
        std::string fast = padded;
        std::string plain = padded;
        ThreadListRows built = ReadThreadList(fast.data(), area.size(), unreadOnly, noCount);
        reference::ThreadListResult expected =
            reference::BuildThreadList(plain.data(), area.size(), unreadOnly, noCount);
        std::vector<reference::ThreadRow> rows;
        for (const ThreadRow& row : built.rows) rows.push_back(Plain(RowText(row)));
        ASSERT_EQ(rows, expected.rows)
            << "seed " << seed << " unread " << unreadOnly << " nocount " << noCount << "\n"
            << area;
        ASSERT_EQ(built.total, expected.total) << "seed " << seed;
        ASSERT_EQ(fast, padded) << "the listing wrote into the area, seed " << seed;
      }
    }
    for (int selected = 0; selected < 32; ++selected) {
      std::string key, id, plainKey, plainID;
      const bool found =
          FindSelectedRecordKeys(area.data(), area.size(), selected, kThreadIDCapacity, &key, &id);
      // Both lookups must also agree on where the records end; the first row that neither finds
      // ends the loop.
      ASSERT_EQ(found, reference::SelectedRecordKeys(area.data(), area.size(), selected, &plainKey,
                                                     &plainID))
          << "seed " << seed << " row " << selected;
      if (!found) break;
      ASSERT_EQ(key, plainKey) << "seed " << seed << " row " << selected;
      ASSERT_EQ(id, plainID) << "seed " << seed << " row " << selected;
      for (bool unreadOnly : {false, true}) {
        std::vector<int32_t> fastIndex(6000, -1), plainIndex(6000, -1);
        // Two different start values, so that the comparison fails if neither builder sets its
        // result.
        int fastEnd = -7, plainEnd = -9;
        ArticleListRows built =
            BuildArticleList(area.data(), area.size(), key, unreadOnly, &fastIndex, &fastEnd);
        reference::ArticleListResult expected = reference::BuildArticleList(
            area.data(), area.size(), key, unreadOnly, &plainIndex, &plainEnd);
        std::vector<reference::ArticleRow> rows;
        for (const ArticleRow& row : built.rows) {
          rows.push_back(Plain(RowText(area.data(), area.size(), row)));
        }
        for (const ArticleRowText& row : built.warningRows) rows.push_back(Plain(row));
        ASSERT_EQ(rows, expected.rows) << "seed " << seed << " row " << selected;
        ASSERT_EQ(built.articles, expected.articles);
        ASSERT_EQ(built.cutShort, expected.cutShort);
        ASSERT_EQ(fastEnd, plainEnd);
        // Compares the entries of the rows and the 0 after them, which is `posEnd` + 2 entries:
        // one when no article is listed and `posEnd` is -1. What lies beyond is left out, since it
        // is not part of the result.
        ASSERT_EQ(std::vector<int32_t>(fastIndex.begin(), fastIndex.begin() + fastEnd + 2),
                  std::vector<int32_t>(plainIndex.begin(), plainIndex.begin() + plainEnd + 2))
            << "seed " << seed;
      }
    }
  }
}

}  // namespace
