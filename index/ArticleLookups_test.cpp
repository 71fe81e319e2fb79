/*
 * Runs the record searches on small areas built in memory. Record offsets come from walking the
 * area with ReadRecordAt, so the other tests lean on that function, which is tested first. The
 * counting tests read lines back after the call, because the blanking is as much a result as the
 * number. Keys are given as literals and records as Message-ID, read flag and References, the
 * three fields the searches look at.
 */
#include "index/ArticleLookups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/GroupFiles.h"

namespace {

// The flag "1" means unread, and "0" as `refs` means no references.
TestRecord Rec(std::string id, std::string flag, std::string refs) {
  return TestRecord{"Subject of " + id, "Author", "Date", id, flag, refs};
}

// A record area as a thread builder holds it: the records, then "\n" and a NUL.
struct Area {
  // The length 2 takes the literal's LF and its closing NUL. `size` leaves both out, so the
  // searches are told only about the records.
  explicit Area(const std::vector<TestRecord>& records)
      : text(RecordAreaText(records) + std::string("\n", 2)), size(text.size() - 2) {}
  // Writable, because the counting searches blank characters in the area itself.
  char* data() { return text.data(); }
  // Offset of record `n`.
  size_t At(int n) {
    // With `n` equal to the number of records this gives the end of the area.
    RecordLines lines;
    size_t pos = 0;
    for (int i = 0; i < n; ++i) {
      EXPECT_TRUE(ReadRecordAt(text.data(), size, pos, &lines));
      pos = lines.next;
    }
    return pos;
  }
  // Returns a copy, so a line taken before a count would keep its old text. Walking again after a
  // count still works, as blanking leaves every LF in place.
  std::string Line(int record, int line) {
    RecordLines lines;
    EXPECT_TRUE(ReadRecordAt(text.data(), size, At(record), &lines));
    return std::string(lines.Line(text.data(), line));
  }
  // Has to stay declared before `size`, which is initialised from it.
  std::string text;
  size_t size;
};

TEST(ReadRecordAt, CompleteRecordsOnlyAndALastLineWithoutItsLF) {
  std::string text = "s\na\nd\n<m>\n1\n0";  // the file's last LF is missing
  RecordLines lines;
  ASSERT_TRUE(ReadRecordAt(text.data(), text.size(), 0, &lines));
  EXPECT_EQ(lines.Line(text.data(), kReferencesLine), "0");
  // With no LF to step over, the next position is the end of the area, not one beyond it.
  EXPECT_EQ(lines.next, text.size());
  // Five lines are not a record, nor is an empty rest.
  std::string cut = "s\na\nd\n<m>\n1\n";
  EXPECT_FALSE(ReadRecordAt(cut.data(), cut.size(), 0, &lines));
  EXPECT_FALSE(ReadRecordAt(text.data(), text.size(), text.size(), &lines));
}

TEST(FirstReference, UpToTheFirstCloseOrTheWholeLine) {
  EXPECT_EQ(FirstReference("<a@b> <c@d>"), "<a@b>");
  EXPECT_EQ(FirstReference("<a@b><c@d>"), "<a@b>");
  EXPECT_EQ(FirstReference("0"), "0");
  EXPECT_EQ(FirstReference("<broken"), "<broken");
  EXPECT_EQ(ThreadKey("<m>", "0"), "<m>");
  EXPECT_EQ(ThreadKey("<m>", "<a> <b>"), "<a>");
}

TEST(CountThreadFields, CountsTheStarterAndItsRepliesOnceAndBlanksThem) {
  Area area({Rec("<a@x>", "1", "0"), Rec("<b@x>", "1", "<a@x>"),
             Rec("<c@x>", "0", "<a@x> <b@x>"), Rec("<d@x>", "1", "0")});
  // Three is one Message-ID, of record 0, and two References lines, of records 1 and 2.
  EXPECT_EQ(CountThreadFields("<a@x>", area.data(), area.size), 3);
  EXPECT_EQ(area.Line(0, kMessageIDLine), " a@x>");
  EXPECT_EQ(area.Line(1, kReferencesLine), " a@x>");
  EXPECT_EQ(area.Line(2, kReferencesLine), " a@x> <b@x>");
  EXPECT_EQ(area.Line(3, kMessageIDLine), "<d@x>");
  // Counted lines are not found again.
  EXPECT_EQ(CountThreadFields("<a@x>", area.data(), area.size), 0);
  // Passing the area's size as `current` makes the References walk cover every record.
  EXPECT_TRUE(KeyHasNoEarlierRecord("<a@x>", area.data(), area.size, area.size));
}

// The two references stand without a blank between them; only the beginning of the line is
// compared, so the reply still counts.
TEST(CountThreadFields, FoldedReferencesBeginWithTheFirstKey) {
  Area area({Rec("<a@x>", "1", "0"), Rec("<b@x>", "1", "<a@x><b@x>")});
  EXPECT_EQ(CountThreadFields("<a@x>", area.data(), area.size), 2);
}

TEST(CountThreadFields, AnEmptyKeyMatchesNothing) {
  // Record 0 has an empty Message-ID, which is how an empty key can arise.
  Area area({Rec("", "1", "0"), Rec("<b@x>", "1", "<a@x>")});
  EXPECT_EQ(CountThreadFields("", area.data(), area.size), 0);
  EXPECT_EQ(area.Line(1, kReferencesLine), "<a@x>");
}

TEST(CountUnreadThreadRecords, CountsUnreadRecordsAndBlanksTheReadStarter) {
  Area area({Rec("<a@x>", "0", "0"), Rec("<b@x>", "1", "<a@x>"), Rec("<c@x>", "1", "<a@x>"),
             Rec("<d@x>", "0", "<a@x>")});
  EXPECT_EQ(CountUnreadThreadRecords("<a@x>", area.data(), area.size, 0), 2);
  EXPECT_EQ(area.Line(0, kMessageIDLine), " a@x>");  // blanked although read, not counted
  EXPECT_EQ(area.Line(3, kReferencesLine), "<a@x>");  // a read reply is left alone
}

TEST(CountUnreadThreadRecords, ARecordMatchingTwiceCountsOnceAndOnlyFromTheFirstRecord) {
  Area area({Rec("<a@x>", "1", "0"), Rec("<a@x>", "1", "<a@x>"), Rec("<e@x>", "1", "<a@x>")});
  // Record 1 matches in both lines and adds one, record 2 adds the other. Record 0 lies before
  // `from` and keeps its "<".
  EXPECT_EQ(CountUnreadThreadRecords("<a@x>", area.data(), area.size, area.At(1)), 2);
  EXPECT_EQ(area.Line(0, kMessageIDLine), "<a@x>");
}

TEST(KeyHasNoEarlierRecord, TheStarterAnywhereOrAnEarlierReplyHoldsTheRow) {
  Area area({Rec("<r1@x>", "1", "<s@x>"), Rec("<r2@x>", "1", "<s@x>"), Rec("<s@x>", "1", "0"),
             Rec("<q1@x>", "1", "<gone@x>"), Rec("<q2@x>", "1", "<gone@x> <q1@x>")});
  // The starting article comes later in the file: no reply opens the row.
  EXPECT_FALSE(KeyHasNoEarlierRecord("<s@x>", area.data(), area.size, area.At(0)));
  // The starter is missing: the first reply opens the row, the next does not.
  EXPECT_TRUE(KeyHasNoEarlierRecord("<gone@x>", area.data(), area.size, area.At(3)));
  // Record 3 already refers to the missing starter, so it holds the row.
  EXPECT_FALSE(KeyHasNoEarlierRecord("<gone@x>", area.data(), area.size, area.At(4)));
}

TEST(UnreadKeyHasNoEarlierRecord, OnlyUnreadRecordsHoldTheRow) {
  Area area({Rec("<s@x>", "0", "0"), Rec("<r1@x>", "0", "<s@x>"), Rec("<r2@x>", "1", "<s@x>"),
             Rec("<r3@x>", "1", "<s@x>"), Rec("<t@x>", "1", "0"), Rec("<u@x>", "1", "<t@x>")});
  // Starter and first reply are both read, so record 2, the first unread reply, may open the row.
  // For record 3 the answer turns false because of record 2.
  EXPECT_TRUE(UnreadKeyHasNoEarlierRecord("<s@x>", area.data(), area.size, 0, area.At(2)));
  EXPECT_FALSE(UnreadKeyHasNoEarlierRecord("<s@x>", area.data(), area.size, 0, area.At(3)));
  // The unread starter alone decides; no reply stands before record 5.
  EXPECT_FALSE(UnreadKeyHasNoEarlierRecord("<t@x>", area.data(), area.size, 0, area.At(5)));
  // Records before the first one searched do not count.
  EXPECT_TRUE(
      UnreadKeyHasNoEarlierRecord("<s@x>", area.data(), area.size, area.At(3), area.At(3)));
}

TEST(FindSelectedRecordKeys, TheThreadKeyAndMessageIDOfTheSelectedRecord) {
  Area area({Rec("<a@x>", "1", "0"), Rec("<b@x>", "1", "<a@x> <z@x>"), Rec("<c@x>", "1", "0")});
  std::string key, id;
  ASSERT_TRUE(FindSelectedRecordKeys(area.data(), area.size, 1, 256, &key, &id));
  EXPECT_EQ(key, "<a@x>");
  EXPECT_EQ(id, "<b@x>");
  ASSERT_TRUE(FindSelectedRecordKeys(area.data(), area.size, 2, 256, &key, &id));
  // Record 2 has "0" as References, so its own Message-ID serves as the thread key.
  EXPECT_EQ(key, "<c@x>");
  EXPECT_EQ(id, "<c@x>");
  // One past the last record, a negative row, or a tiny area: nothing, and both emptied.
  EXPECT_FALSE(FindSelectedRecordKeys(area.data(), area.size, 3, 256, &key, &id));
  EXPECT_EQ(key, "");
  EXPECT_EQ(id, "");
  EXPECT_FALSE(FindSelectedRecordKeys(area.data(), area.size, -1, 256, &key, &id));
  // The text is 13 bytes long, but only 11 are passed, the largest size that is refused outright.
  std::string tiny = "s\na\nd\n<>\n1\n0\n";
  EXPECT_FALSE(FindSelectedRecordKeys(tiny.data(), 11, 0, 256, &key, &id));
}

TEST(FindSelectedRecordKeys, KeysAreCutToTheirCapacity) {
  std::string longId = "<" + std::string(300, 'x') + ">";
  Area area({Rec(longId, "1", "0")});
  std::string key, id;
  ASSERT_TRUE(FindSelectedRecordKeys(area.data(), area.size, 0, 256, &key, &id));
  // The Message-ID has 302 characters; "<" and 254 of the x remain, and the closing ">" is lost.
  EXPECT_EQ(key.size(), 255u);
  EXPECT_EQ(id, longId.substr(0, 255));
}

}  // namespace
