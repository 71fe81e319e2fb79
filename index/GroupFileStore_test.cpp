// The group file store: getting a file ready for a fetch (marking read, a torn record cut away,
// the newest Message-IDs), appending, marking one record read, finding record k.
#include "index/GroupFileStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "index/HeldMessageIDs.h"
#include "index/Miniheader.h"
#include "tests/support/PlantedPipe.h"
#include "tests/support/ProgramHarness.h"

namespace {

std::string Record(int n, char flag = '1') {
  return "s" + std::to_string(n) + "\na\nd\n<" + std::to_string(n) + "@x>\n" + flag + "\n0\n";
}

const std::string kStamp = "260101 120000\n";

class GroupFileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { mkdir(env_.DataDir().c_str(), 0700); }
  ProgramHarness env_;
  GroupFileStore store_{env_.DataDir()};
};

TEST_F(GroupFileStoreTest, PrepareMarksEveryRecordReadAndFindsTheNewestIDs) {
  std::string file = kStamp;
  for (int n = 1; n <= 12; ++n) file += Record(n, n % 2 ? '1' : '0');
  env_.WriteDataFile("QX00.ngf", file);
  GroupFileStore::Prepared prepared;
  ASSERT_TRUE(store_.PrepareForAppend("QX00.ngf", 10, &prepared));
  std::string expected = kStamp;
  for (int n = 1; n <= 12; ++n) expected += Record(n, '0');
  const std::string marked = env_.ReadDataFile("QX00.ngf");
  EXPECT_EQ(marked, expected);
  // The six unread flags changed, nothing else.
  size_t changed = 0;
  for (size_t i = 0; i < file.size() && i < marked.size(); ++i) changed += file[i] != marked[i];
  EXPECT_EQ(changed, 6u);
  EXPECT_EQ(prepared.stamp, "260101 120000");
  EXPECT_EQ(prepared.size, expected.size());
  ASSERT_EQ(prepared.newestIDs.size(), 10u);
  EXPECT_EQ(prepared.newestIDs.front(), "<12@x>");
  EXPECT_EQ(prepared.newestIDs.back(), "<3@x>");
  EXPECT_FALSE(prepared.cutTorn);
  // Getting it ready again changes nothing.
  ASSERT_TRUE(store_.PrepareForAppend("QX00.ngf", 10, &prepared));
  EXPECT_EQ(env_.ReadDataFile("QX00.ngf"), expected);
}

// A crash in the middle of an append leaves a record cut short: it goes, so that the next
// records are appended in step, and nothing before it is lost.
TEST_F(GroupFileStoreTest, TornLastRecordIsCutBackToTheLastWholeOne) {
  const std::string whole = kStamp + Record(1) + Record(2);
  for (size_t keep : {size_t{1}, size_t{9}, Record(3).size() - 1}) {
    env_.WriteDataFile("QX00.ngf", whole + Record(3).substr(0, keep));
    GroupFileStore::Prepared prepared;
    ASSERT_TRUE(store_.PrepareForAppend("QX00.ngf", 10, &prepared));
    EXPECT_EQ(env_.ReadDataFile("QX00.ngf"), kStamp + Record(1, '0') + Record(2, '0'))
        << "fragment of " << keep << " bytes";
    EXPECT_TRUE(prepared.cutTorn);
    EXPECT_EQ(prepared.newestIDs, (std::vector<std::string>{"<2@x>", "<1@x>"}));
  }
}

// Files much larger than one piece of reading are marked whole.
TEST_F(GroupFileStoreTest, LargeFileIsMarkedAcrossItsPieces) {
  std::string file = kStamp;
  while (file.size() < (size_t{3} << 20)) file += Record(static_cast<int>(file.size()));
  env_.WriteDataFile("QX00.ngf", file);
  GroupFileStore::Prepared prepared;
  ASSERT_TRUE(store_.PrepareForAppend("QX00.ngf", 1, &prepared));
  std::string marked = env_.ReadDataFile("QX00.ngf");
  EXPECT_EQ(marked.size(), file.size());
  EXPECT_EQ(marked.find("\n1\n0\n"), std::string::npos);
  EXPECT_FALSE(prepared.cutTorn);
}

// With the newest article of the last fetch remembered, only that fetch's records are marked
// read; a memory whose start is not a record's (a file rewritten to the same size and end) is not
// followed, and the whole file is marked instead of bytes in the middle of a record.
TEST_F(GroupFileStoreTest, RememberedFetchLimitsMarkingToItsRecords) {
  const uint64_t second = kStamp.size() + Record(1).size();
  for (uint64_t unreadFrom : {second, second - 3}) {
    env_.WriteDataFile("QX00.ngf", kStamp + Record(1) + Record(2));
    GroupFileStore::Newest newest;
    newest.number = 2;
    newest.messageID = "<2@x>";
    newest.lastRecordAt = second;
    newest.unreadFrom = unreadFrom;
    ASSERT_TRUE(store_.WriteNewest("QX00.ngf", &newest));
    GroupFileStore::Newest known;
    ASSERT_TRUE(store_.ReadNewest("QX00.ngf", &known));
    EXPECT_EQ(known.number, 2u);
    GroupFileStore::Prepared prepared;
    ASSERT_TRUE(store_.PrepareForAppend("QX00.ngf", 10, &prepared, &known));
    const bool followed = unreadFrom == second;
    EXPECT_EQ(env_.ReadDataFile("QX00.ngf"),
              kStamp + Record(1, followed ? '1' : '0') + Record(2, '0'));
    EXPECT_EQ(prepared.fromNewest, followed);
  }
  // A memory of another file is not read back at all.
  env_.WriteDataFile("QX00.ngf", kStamp + Record(1) + Record(3));
  GroupFileStore::Newest known;
  EXPECT_FALSE(store_.ReadNewest("QX00.ngf", &known));
}

TEST_F(GroupFileStoreTest, NoStampLineIsRefusedAndLeftAlone) {
  env_.WriteDataFile("QX00.ngf", "not a group file\n" + Record(1));
  GroupFileStore::Prepared prepared;
  EXPECT_FALSE(store_.PrepareForAppend("QX00.ngf", 10, &prepared));
  EXPECT_EQ(env_.ReadDataFile("QX00.ngf"), "not a group file\n" + Record(1));
}

TEST_F(GroupFileStoreTest, MarkReadAtChangesOnlyAReadFlag) {
  env_.WriteDataFile("QX00.ngf", kStamp + Record(1) + Record(2));
  const uint64_t flag2 = kStamp.size() + Record(1).size() + Record(2).find("\n1\n") + 1;
  EXPECT_TRUE(store_.MarkReadAt("QX00.ngf", flag2));
  EXPECT_EQ(env_.ReadDataFile("QX00.ngf"), kStamp + Record(1) + Record(2, '0'));
  // The subject's first byte is no read flag.
  EXPECT_FALSE(store_.MarkReadAt("QX00.ngf", kStamp.size()));
  EXPECT_EQ(env_.ReadDataFile("QX00.ngf"), kStamp + Record(1) + Record(2, '0'));
}

TEST_F(GroupFileStoreTest, AppenderNeverWritesThroughALink) {
  const std::string outside = env_.DataDir() + "/../outside";
  env_.WriteDataFile("../outside", kStamp);
  ASSERT_EQ(symlink(outside.c_str(), store_.PathOf("QX00.ngf").c_str()), 0);
  GroupFileStore::Appender appender(store_, "QX00.ngf", kStamp.size());
  EXPECT_FALSE(appender.Ok());
  GroupFileStore::Prepared prepared;
  EXPECT_FALSE(store_.PrepareForAppend("QX00.ngf", 10, &prepared));
  EXPECT_EQ(env_.ReadDataFile("../outside"), kStamp);
}

TEST_F(GroupFileStoreTest, RecordOffsetFindsRecordKOfACopy) {
  env_.WriteDataFile("QX00.ngf", kStamp + Record(1) + Record(22) + Record(333) + "torn\n");
  GroupFileCopy copy;
  ASSERT_TRUE(store_.Read("QX00.ngf", &copy));
  EXPECT_EQ(copy.RecordOffset(0), 0u);
  EXPECT_EQ(copy.RecordOffset(1), Record(1).size());
  EXPECT_EQ(copy.RecordOffset(2), Record(1).size() + Record(22).size());
  EXPECT_EQ(copy.RecordOffset(3), copy.AreaSize());
  EXPECT_EQ(std::string(copy.Area() + copy.RecordOffset(2), 4), "s333");
}

}  // namespace

namespace {

// The stamp line and whole records up to at least `size` bytes.
std::string WholeRecords(size_t size) {
  std::string file = kStamp;
  for (int n = 1; file.size() < size; ++n) file += Record(n);
  return file;
}

// A big file is mapped rather than copied: the same bytes, the same "\n" and NUL after them,
// whatever the size against the page, and the file as it was.
TEST_F(GroupFileStoreTest, MappedViewHoldsTheFileAndLeavesItAsItWas) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  for (size_t size : {size_t{100}, size_t{1} << 20, (size_t{1} << 20) + 1,
                      (size_t{1} << 20) + page - 1, (size_t{1} << 20) + page - 2}) {
    SCOPED_TRACE(size);
    std::string file = WholeRecords(size);
    file.resize(size);
    env_.WriteDataFile("QX00.ngf", file);
    GroupFileView mapped;
    ASSERT_TRUE(store_.Map("QX00.ngf", &mapped));
    ASSERT_EQ(mapped.AreaSize(), file.size() - kStamp.size());
    EXPECT_EQ(std::string(mapped.Area(), mapped.AreaSize()), file.substr(kStamp.size()));
    EXPECT_EQ(mapped.Area()[mapped.AreaSize()], '\n');
    EXPECT_EQ(mapped.Area()[mapped.AreaSize() + 1], '\0');
    EXPECT_EQ(env_.ReadDataFile("QX00.ngf"), file);
  }
}

// A fetch getting a group file ready on a thread of its own, where a view may hold its cut back.
class PreparingFetch {
 public:
  PreparingFetch(GroupFileStore& store, const std::string& name)
      : thread_([this, &store, name] {
          store.PrepareForAppend(name, 10, &result_);
          done_ = true;
        }) {}
  ~PreparingFetch() { thread_.join(); }
  // Whether it has finished within `wait`, time enough for the cut when nothing holds it back.
  bool DoneWithin(std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!done_ && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done_;
  }
  const GroupFileStore::Prepared& Result() {
    EXPECT_TRUE(DoneWithin(std::chrono::seconds(10)));
    return result_;
  }

 private:
  GroupFileStore::Prepared result_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

constexpr std::chrono::milliseconds kTimeForACut{200};

// A torn record is cut away in place only once no view maps the file: the view never loses the
// bytes under it.
TEST_F(GroupFileStoreTest, TornRecordIsCutOnlyAfterTheMappedViewIsGone) {
  const std::string whole = WholeRecords(size_t{2} << 20);
  env_.WriteDataFile("QX00.ngf", whole + Record(0).substr(0, 5));
  auto mapped = std::make_unique<GroupFileView>();
  ASSERT_TRUE(store_.Map("QX00.ngf", mapped.get()));
  PreparingFetch fetch(store_, "QX00.ngf");
  EXPECT_FALSE(fetch.DoneWithin(kTimeForACut));
  // Every byte of the view is still readable.
  size_t lineFeeds = 0;
  for (size_t i = 0; i <= mapped->AreaSize(); ++i) lineFeeds += mapped->Area()[i] == '\n';
  EXPECT_GT(lineFeeds, 0u);
  mapped.reset();
  EXPECT_TRUE(fetch.Result().cutTorn);
  EXPECT_EQ(env_.ReadDataFile("QX00.ngf").size(), whole.size());
}

// A store's views hold back its own cuts only: two views of one store keep a cut waiting until
// both are gone, and the views of another store (of another data directory here) hold back
// nothing. The program has one store for its data directory, the session's, so every cut there
// waits for every view.
TEST_F(GroupFileStoreTest, CutWaitsForEveryViewOfItsOwnStoreOnly) {
  const std::string whole = WholeRecords(size_t{2} << 20);
  const std::string torn = whole + Record(0).substr(0, 5);
  env_.WriteDataFile("QX00.ngf", whole);
  env_.WriteDataFile("QX01.ngf", torn);
  const std::string otherDir = env_.DataDir() + "/other";
  ASSERT_EQ(mkdir(otherDir.c_str(), 0700), 0);
  { std::ofstream(otherDir + "/QX00.ngf", std::ios::binary) << whole; }
  { std::ofstream(otherDir + "/QX02.ngf", std::ios::binary) << torn; }
  GroupFileStore other(otherDir);

  auto first = std::make_unique<GroupFileView>();
  auto second = std::make_unique<GroupFileView>();
  GroupFileView otherView;
  ASSERT_TRUE(store_.Map("QX00.ngf", first.get()));
  ASSERT_TRUE(store_.Map("QX00.ngf", second.get()));
  ASSERT_TRUE(other.Map("QX00.ngf", &otherView));
  {
    // The other store's view holds its own cut back; this store's two views do not.
    PreparingFetch otherFetch(other, "QX02.ngf");
    EXPECT_FALSE(otherFetch.DoneWithin(kTimeForACut));
    otherView = GroupFileView();
    const bool done = otherFetch.DoneWithin(std::chrono::seconds(10));
    EXPECT_TRUE(done);
    // Were it held back by this store's views, it could end only once they are gone.
    if (!done) first.reset(), second.reset();
    EXPECT_TRUE(otherFetch.Result().cutTorn);
  }
  ASSERT_TRUE(other.Map("QX00.ngf", &otherView));
  PreparingFetch fetch(store_, "QX01.ngf");
  EXPECT_FALSE(fetch.DoneWithin(kTimeForACut));
  first.reset();
  EXPECT_FALSE(fetch.DoneWithin(kTimeForACut));
  second.reset();
  EXPECT_TRUE(fetch.Result().cutTorn);
  EXPECT_EQ(env_.ReadDataFile("QX01.ngf").size(), whole.size());
}

// A view that outlives its store still ends its mapping: its bytes stay readable, and letting it
// go after the store is gone is safe.
TEST_F(GroupFileStoreTest, ViewOutlivesItsStore) {
  const std::string whole = WholeRecords(size_t{2} << 20);
  env_.WriteDataFile("QX00.ngf", whole);
  GroupFileView view;
  {
    GroupFileStore store(env_.DataDir());
    ASSERT_TRUE(store.Map("QX00.ngf", &view));
  }
  EXPECT_EQ(std::string(view.Area(), view.AreaSize()), whole.substr(kStamp.size()));
  view = GroupFileView();
  EXPECT_EQ(view.AreaSize(), 0u);
}

}  // namespace

namespace {

// What a fetch, the purge and the list builders do with a group file, each of which opens it:
// each refuses a file under the name that is not a plain file.
void ExpectEveryOpenRefused(GroupFileStore& store) {
  GroupFileCopy copy;
  EXPECT_FALSE(store.Read("QX00.ngf", &copy));
  GroupFileView view;
  EXPECT_FALSE(store.Map("QX00.ngf", &view));
  EXPECT_FALSE(store.HasStamp("QX00.ngf"));
  GroupFileStore::Prepared prepared;
  EXPECT_FALSE(store.PrepareForAppend("QX00.ngf", 10, &prepared));
  EXPECT_FALSE(store.MarkReadAt("QX00.ngf", 14 + 9));
  HeldMessageIDs ids;
  uint64_t lastRecordAt = 0;
  EXPECT_FALSE(store.ReadMessageIDs("QX00.ngf", 1000, &ids, &lastRecordAt));
  EXPECT_EQ(ids.Size(), 0u);
  GroupFileStore::Appender appender(store, "QX00.ngf", 14);
  EXPECT_FALSE(appender.Ok());
  EXPECT_FALSE(store.IsRegularOrMissing("QX00.ngf"));
}

// A named pipe under a group file's name: opened to read, it would hold the thread until someone
// writes to it (the start-up purge, and quit with it). Nothing waits on it, nothing reads it.
TEST_F(GroupFileStoreTest, PipeUnderTheGroupFilesNameIsRefusedWithoutWaiting) {
  PlantedPipe pipe(store_.PathOf("QX00.ngf"));
  ASSERT_TRUE(pipe.Planted());
  EXPECT_TRUE(pipe.EndsWithoutWaiting([&] { ExpectEveryOpenRefused(store_); }));
}

// A link under a group file's name, to a group file outside the data directory: nothing reads or
// writes through it.
TEST_F(GroupFileStoreTest, LinkUnderTheGroupFilesNameIsRefused) {
  const std::string outside = kStamp + Record(1) + Record(2);
  env_.WriteDataFile("../outside", outside);
  ASSERT_EQ(symlink((env_.DataDir() + "/../outside").c_str(), store_.PathOf("QX00.ngf").c_str()),
            0);
  ExpectEveryOpenRefused(store_);
  EXPECT_EQ(env_.ReadDataFile("../outside"), outside);
}

// A memory that cannot be written (a directory under its name) gives the reason, and the
// directory stays.
TEST_F(GroupFileStoreTest, RememberedNewestThatCannotBeWrittenSaysWhy) {
  env_.WriteDataFile("QX00.ngf", kStamp + Record(1));
  ASSERT_EQ(mkdir(store_.PathOf("QX00.last").c_str(), 0755), 0);
  GroupFileStore::Newest newest;
  newest.number = 1;
  newest.messageID = "<1@x>";
  newest.lastRecordAt = kStamp.size();
  newest.unreadFrom = kStamp.size();
  std::string err;
  EXPECT_FALSE(store_.WriteNewest("QX00.ngf", &newest, &err));
  EXPECT_NE(err.find("QX00.last: Is a directory"), std::string::npos) << err;
  GroupFileStore::Newest known;
  EXPECT_FALSE(store_.ReadNewest("QX00.ngf", &known));
}

// The memory of the last fetch beside the group file is read only from a plain file: a link to a
// memory that would match is not followed, and a pipe is not waited on.
TEST_F(GroupFileStoreTest, RememberedNewestIsReadOnlyFromAPlainFile) {
  env_.WriteDataFile("QX00.ngf", kStamp + Record(1));
  GroupFileStore::Newest newest;
  newest.number = 1;
  newest.messageID = "<1@x>";
  newest.lastRecordAt = kStamp.size();
  newest.unreadFrom = kStamp.size();
  ASSERT_TRUE(store_.WriteNewest("QX00.ngf", &newest));
  GroupFileStore::Newest known;
  ASSERT_TRUE(store_.ReadNewest("QX00.ngf", &known));
  const std::string last = store_.PathOf("QX00.last");
  const std::string moved = env_.DataDir() + "/../outside.last";
  ASSERT_EQ(rename(last.c_str(), moved.c_str()), 0);
  ASSERT_EQ(symlink(moved.c_str(), last.c_str()), 0);
  EXPECT_FALSE(store_.ReadNewest("QX00.ngf", &known));
  ASSERT_EQ(unlink(last.c_str()), 0);
  PlantedPipe pipe(last);
  ASSERT_TRUE(pipe.Planted());
  EXPECT_TRUE(
      pipe.EndsWithoutWaiting([&] { EXPECT_FALSE(store_.ReadNewest("QX00.ngf", &known)); }));
}

// Every Message-ID of the file's whole records, however the file falls into pieces, and where
// the last of them begins.
TEST_F(GroupFileStoreTest, ReadMessageIDsTakesEveryWholeRecord) {
  // Some 150,000 records: their IDs fill more than one of the set's blocks.
  const std::string file = WholeRecords(size_t{3} << 20);
  size_t count = 0;
  size_t lastAt = 0;
  for (size_t at = kStamp.size(); at < file.size(); ++count) {
    lastAt = at;
    for (int line = 0; line < 6; ++line) at = file.find('\n', at) + 1;
  }
  env_.WriteDataFile("QX00.ngf", file + "torn\nrec");
  HeldMessageIDs ids;
  uint64_t lastRecordAt = 0;
  ASSERT_TRUE(store_.ReadMessageIDs("QX00.ngf", file.size(), &ids, &lastRecordAt));
  EXPECT_EQ(ids.Size(), count);
  EXPECT_EQ(lastRecordAt, lastAt);
  EXPECT_TRUE(ids.Holds("<1@x>"));
  EXPECT_TRUE(ids.Holds("<" + std::to_string(count) + "@x>"));
  EXPECT_FALSE(ids.Holds("<" + std::to_string(count + 1) + "@x>"));
  EXPECT_FALSE(ids.Holds(""));
}

}  // namespace
