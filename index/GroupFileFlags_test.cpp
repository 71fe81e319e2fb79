// The store's read flags in place: a thread's records marked read, the whole group read, one
// record back to unread, each leaving exactly the bytes expected and never touching a damaged
// flag; and the unread count staying right across marks and appends without a new count.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "index/GroupFileStore.h"
#include "index/Miniheader.h"
#include "tests/support/ProgramHarness.h"

namespace {

const std::string kStamp = "260101 120000\n";
// Six records: a thread <a@x> of four (one with the damaged flag "X", one with "11"), a thread
// <c@x> of two. Unread with a valid flag: records 0, 1 and 4.
const std::vector<std::string> kRecords = {
    "Start\nann\nd1\n<a@x>\n1\n0\n",         "Re: Start\nbob\nd2\n<b@x>\n1\n<a@x>\n",
    "Other\ncy\nd3\n<c@x>\n0\n0\n",          "Re: Start\ndi\nd4\n<d@x>\nX\n<a@x>\n",
    "Re: Other\neve\nd5\n<e@x>\n1\n<c@x>\n", "Re: Start\nfay\nd6\n<f@x>\n11\n<a@x> <b@x>\n",
};

std::string FileOf(const std::vector<std::string>& records) {
  std::string file = kStamp;
  for (const std::string& record : records) file += record;
  return file;
}

// The record area offset of record `k`.
uint64_t OffsetOf(size_t k) {
  uint64_t offset = 0;
  for (size_t i = 0; i < k; ++i) offset += kRecords[i].size();
  return offset;
}

class GroupFileFlagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir(env_.DataDir().c_str(), 0700);
    env_.WriteDataFile("QX00.ngf", FileOf(kRecords));
  }
  std::string File() const { return env_.ReadDataFile("QX00.ngf"); }
  ProgramHarness env_;
  GroupFileStore store_{env_.DataDir()};
};

TEST_F(GroupFileFlagsTest, EachMarkingWritesExactlyTheFlagsItShould) {
  enum class Kind { kRecordsRead, kAllRead, kUnread };
  struct Case {
    const char* name;
    Kind kind;
    std::vector<size_t> records;  // for kRecordsRead and kUnread
    uint64_t changed;
    std::vector<std::string> expected;  // written by hand
  };
  const std::vector<Case> table = {
      {"the thread <a@x> read (its damaged flags left)",
       Kind::kRecordsRead,
       {0, 1, 3, 5},
       2,
       {"Start\nann\nd1\n<a@x>\n0\n0\n", "Re: Start\nbob\nd2\n<b@x>\n0\n<a@x>\n",
        "Other\ncy\nd3\n<c@x>\n0\n0\n", "Re: Start\ndi\nd4\n<d@x>\nX\n<a@x>\n",
        "Re: Other\neve\nd5\n<e@x>\n1\n<c@x>\n", "Re: Start\nfay\nd6\n<f@x>\n11\n<a@x> <b@x>\n"}},
      {"the whole group read",
       Kind::kAllRead,
       {},
       3,
       {"Start\nann\nd1\n<a@x>\n0\n0\n", "Re: Start\nbob\nd2\n<b@x>\n0\n<a@x>\n",
        "Other\ncy\nd3\n<c@x>\n0\n0\n", "Re: Start\ndi\nd4\n<d@x>\nX\n<a@x>\n",
        "Re: Other\neve\nd5\n<e@x>\n0\n<c@x>\n", "Re: Start\nfay\nd6\n<f@x>\n11\n<a@x> <b@x>\n"}},
      {"one read article unread",
       Kind::kUnread,
       {2},
       1,
       {"Start\nann\nd1\n<a@x>\n1\n0\n", "Re: Start\nbob\nd2\n<b@x>\n1\n<a@x>\n",
        "Other\ncy\nd3\n<c@x>\n1\n0\n", "Re: Start\ndi\nd4\n<d@x>\nX\n<a@x>\n",
        "Re: Other\neve\nd5\n<e@x>\n1\n<c@x>\n", "Re: Start\nfay\nd6\n<f@x>\n11\n<a@x> <b@x>\n"}},
      {"damaged flags and an unread one not made unread", Kind::kUnread, {3, 5, 0}, 0, kRecords},
      {"an offset inside a record names no record's flag", Kind::kRecordsRead, {3}, 0, kRecords},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    env_.WriteDataFile("QX00.ngf", FileOf(kRecords));
    std::vector<uint64_t> offsets;
    for (size_t k : c.records) offsets.push_back(OffsetOf(k));
    // Record 3's offset plus one lands inside it: not a record start.
    if (std::string(c.name).starts_with("an offset")) offsets = {OffsetOf(3) + 1};
    GroupFileStore::FlagMarking marking;
    switch (c.kind) {
      case Kind::kRecordsRead:
        ASSERT_TRUE(store_.MarkRecords("QX00.ngf", offsets, false, &marking));
        break;
      case Kind::kAllRead:
        ASSERT_TRUE(store_.MarkAllRead("QX00.ngf", &marking));
        break;
      case Kind::kUnread:
        ASSERT_TRUE(store_.MarkRecords("QX00.ngf", offsets, true, &marking));
        break;
    }
    EXPECT_FALSE(marking.failed);
    EXPECT_EQ(marking.changed, c.changed);
    EXPECT_EQ(File(), FileOf(c.expected));
  }
}

TEST_F(GroupFileFlagsTest, RefusesWhatIsNoGroupFile) {
  GroupFileStore::FlagMarking marking;
  EXPECT_FALSE(store_.MarkAllRead("QX01.ngf", &marking));
  EXPECT_FALSE(store_.MarkRecords("Subscribed", {0}, false, &marking));
  // Without a stamp line nothing is written.
  env_.WriteDataFile("QX02.ngf", "no stamp\n" + kRecords[0]);
  EXPECT_FALSE(store_.MarkAllRead("QX02.ngf", &marking));
  EXPECT_EQ(env_.ReadDataFile("QX02.ngf"), "no stamp\n" + kRecords[0]);
  EXPECT_EQ(store_.UnreadCount("QX01.ngf"), 0u);
}

TEST_F(GroupFileFlagsTest, TornLastRecordIsNeitherCountedNorMarked) {
  const std::string torn = "Cut\nann\nd\n<t@x>\n1\n<a";
  env_.WriteDataFile("QX00.ngf", FileOf(kRecords) + torn);
  EXPECT_EQ(store_.UnreadCount("QX00.ngf"), 3u);
  GroupFileStore::FlagMarking marking;
  ASSERT_TRUE(store_.MarkAllRead("QX00.ngf", &marking));
  EXPECT_EQ(marking.changed, 3u);
  EXPECT_TRUE(File().ends_with(torn));
}

// The count is kept by the marks and appends themselves: it stays what a fresh count of the file
// gives (a second store, which knows nothing yet, counts it).
TEST_F(GroupFileFlagsTest, UnreadCountFollowsMarksAndAppends) {
  auto freshCount = [this] { return GroupFileStore(env_.DataDir()).UnreadCount("QX00.ngf"); };
  EXPECT_EQ(store_.UnreadCount("QX00.ngf"), 3u);
  GroupFileStore::FlagMarking marking;
  ASSERT_TRUE(store_.MarkRecords("QX00.ngf", {OffsetOf(0)}, false, &marking));
  EXPECT_EQ(store_.UnreadCount("QX00.ngf"), 2u);
  ASSERT_TRUE(store_.MarkRecords("QX00.ngf", {OffsetOf(2), OffsetOf(0)}, true, &marking));
  EXPECT_EQ(store_.UnreadCount("QX00.ngf"), 4u);
  EXPECT_TRUE(store_.MarkReadAt("QX00.ngf", kStamp.size() + OffsetOf(1) + 23));  // record 1's flag
  EXPECT_EQ(store_.UnreadCount("QX00.ngf"), 3u);
  EXPECT_EQ(freshCount(), 3u);

  // An append of two records, one unread, one read by the kill rules.
  const uint64_t size = File().size();
  {
    GroupFileStore::Appender appender(store_, "QX00.ngf", size);
    Miniheader record;
    std::snprintf(record.subject, sizeof record.subject, "New");
    std::snprintf(record.author, sizeof record.author, "gil");
    std::snprintf(record.date, sizeof record.date, "d7");
    std::snprintf(record.messageID, sizeof record.messageID, "<g@x>");
    std::snprintf(record.references, sizeof record.references, "0");
    appender.Add(record, false);
    std::snprintf(record.messageID, sizeof record.messageID, "<h@x>");
    appender.Add(record, true);
    ASSERT_TRUE(appender.Flush());
  }
  EXPECT_EQ(store_.UnreadCount("QX00.ngf"), 4u);
  EXPECT_EQ(freshCount(), 4u);

  // A fetch marks everything read before it appends.
  GroupFileStore::Prepared prepared;
  ASSERT_TRUE(store_.PrepareForAppend("QX00.ngf", 10, &prepared));
  EXPECT_EQ(store_.UnreadCount("QX00.ngf"), 0u);
  ASSERT_TRUE(store_.MarkRecords("QX00.ngf", {OffsetOf(4)}, true, &marking));
  ASSERT_TRUE(store_.MarkAllRead("QX00.ngf", &marking));
  EXPECT_EQ(marking.changed, 1u);
  EXPECT_EQ(store_.UnreadCount("QX00.ngf"), 0u);
  EXPECT_EQ(freshCount(), 0u);

  // A file put in its place by someone else is counted again.
  env_.WriteDataFile("QX00.ngf", FileOf(kRecords));
  EXPECT_EQ(store_.UnreadCount("QX00.ngf"), 3u);
}

TEST_F(GroupFileFlagsTest, ListenerHearsOfEveryChangedCount) {
  int heard = 0;
  store_.SetUnreadListener([&heard] { ++heard; });
  GroupFileStore::FlagMarking marking;
  ASSERT_TRUE(store_.MarkAllRead("QX00.ngf", &marking));
  EXPECT_EQ(heard, 1);
  ASSERT_TRUE(store_.MarkRecords("QX00.ngf", {OffsetOf(0)}, true, &marking));
  EXPECT_EQ(heard, 2);
  store_.SetUnreadListener(nullptr);
}

// Making a record unread that lies before the remembered fetch's records moves the remembered
// start back, so that the next fetch marks it read with the others.
TEST_F(GroupFileFlagsTest, UnreadBeforeTheRememberedFetchIsMarkedByTheNextFetch) {
  GroupFileStore::Prepared prepared;
  ASSERT_TRUE(store_.PrepareForAppend("QX00.ngf", 10, &prepared));
  GroupFileStore::Newest newest;
  newest.number = 6;
  newest.messageID = "<f@x>";
  newest.lastRecordAt = kStamp.size() + OffsetOf(5);
  newest.unreadFrom = File().size();
  ASSERT_TRUE(store_.WriteNewest("QX00.ngf", &newest));
  GroupFileStore::FlagMarking marking;
  ASSERT_TRUE(store_.MarkRecords("QX00.ngf", {OffsetOf(1)}, true, &marking));
  GroupFileStore::Newest known;
  ASSERT_TRUE(store_.ReadNewest("QX00.ngf", &known));
  EXPECT_EQ(known.unreadFrom, kStamp.size() + OffsetOf(1));
  ASSERT_TRUE(store_.PrepareForAppend("QX00.ngf", 10, &prepared, &known));
  EXPECT_EQ(File().find("<b@x>\n1\n"), std::string::npos) << File();
}

// The count the reader asks when it goes on to the next group: only whole "1" flags are unread.
TEST(GroupFileCountTest, OnlyWholeUnreadFlagsAreCounted) {
  ProgramHarness env;
  mkdir(env.DataDir().c_str(), 0700);
  env.WriteDataFile("QX00.ngf",
                    "250101 120000\n"
                    "s\na\nd\n<a@x>\n1\n0\ns\na\nd\n<b@x>\n0\n0\ns\na\nd\n<c@x>\n1x\n0\ns\na\nd\n<e@x>\n1\n0\n");
  EXPECT_EQ(GroupFileStore(env.DataDir()).UnreadCount("QX00.ngf"), 2u);
}

// A group file is never fetched into only while it is as Create made it.
TEST(GroupFileCountTest, NeverFetchedOnlyWhileAsCreated) {
  struct Case {
    const char* story;
    const char* file;  // null: no file
    bool neverFetched;
  };
  const Case table[] = {
      {"as created", "990101 010000\n", true},
      {"fetched, with no article", "250101 120000\n", false},
      {"fetched, with a record", "990101 010000\ns\na\nd\n<a@x>\n1\n0\n", false},
      {"missing", nullptr, false},
  };
  for (const Case& c : table) {
    ProgramHarness env;
    mkdir(env.DataDir().c_str(), 0700);
    if (c.file != nullptr) env.WriteDataFile("QX00.ngf", c.file);
    EXPECT_EQ(GroupFileStore(env.DataDir()).NeverFetched("QX00.ngf"), c.neverFetched) << c.story;
  }
}

}  // namespace
