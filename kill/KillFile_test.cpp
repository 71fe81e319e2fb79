#include "kill/KillFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "index/ArticleRules.h"
#include "index/DateStamp.h"
#include "kill/KillList.h"

namespace {

class KillFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvik-kill-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    kill_ = dir_ + "/Killfile";
    filter_ = dir_ + "/Filterfile";
    temp_ = dir_ + "/Ftemp";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  bool Exists(const std::string& path) { return std::filesystem::exists(path); }
  std::string dir_, kill_, filter_, temp_;
};

TEST_F(KillFileTest, AddRefusesShortOffendersAndWritesThreeLines) {
  std::tm today = FixedClock(2026, 3, 7).Now();
  EXPECT_FALSE(AddKillRecord(kill_, "ab", KillDuration::kForever, KillType::kDontIndex, today));
  EXPECT_FALSE(Exists(kill_));
  auto added = AddKillRecord(kill_, "abc", KillDuration::kForever, KillType::kDontIndex, today);
  ASSERT_TRUE(added);
  EXPECT_EQ(added->days, "    --");
  EXPECT_EQ(added->type, "  Kill");
  added =
      AddKillRecord(kill_, "Ann <ann@x>", KillDuration::kOneMonth, KillType::kMarkAsRead, today);
  ASSERT_TRUE(added);
  EXPECT_EQ(added->days, "    30");
  EXPECT_EQ(added->type, "  Iggy");
  EXPECT_EQ(Read(kill_), "abc\n000000\n1\nAnn <ann@x>\n260407\n0\n");
}

// A record or expression that cannot be appended (its folder is gone) gives the reason; one
// refused before any write gives none.
TEST_F(KillFileTest, AppendsThatCannotBeWrittenSayWhy) {
  std::tm today = FixedClock(2026, 3, 7).Now();
  std::string err;
  EXPECT_FALSE(
      AddKillRecord(kill_, "ab", KillDuration::kForever, KillType::kDontIndex, today, &err));
  EXPECT_EQ(err, "");
  EXPECT_FALSE(AddFilterExpression(filter_, "", &err));
  EXPECT_EQ(err, "");
  const std::string gone = dir_ + "/gone/";
  EXPECT_FALSE(AddKillRecord(gone + "Killfile", "abc", KillDuration::kForever, KillType::kDontIndex,
                             today, &err));
  EXPECT_NE(err.find("gone/Killfile for appending: No such file or directory"), std::string::npos)
      << err;
  err.clear();
  EXPECT_FALSE(AddFilterExpression(gone + "Filterfile", "Re:", &err));
  EXPECT_NE(err.find("gone/Filterfile for appending: No such file or directory"), std::string::npos)
      << err;
}

TEST_F(KillFileTest, OneMonthStamps) {
  EXPECT_EQ(OneMonthStamp(FixedClock(2001, 1, 31).Now()), "010231");
  EXPECT_EQ(OneMonthStamp(FixedClock(2099, 12, 5).Now()), "000105");
  EXPECT_EQ(OneMonthStamp(FixedClock(2026, 12, 31).Now()), "270131");
}

// One offender is one line of at most 255 characters: text that would make a record of more
// lines, or one the readers cannot hold, is refused rather than cut into another offender.
TEST_F(KillFileTest, OffendersThatCannotBeOneRecordAreRefused) {
  std::tm today = FixedClock(2026, 3, 7).Now();
  for (const std::string& offender : {std::string("ann@x\n000000"), std::string("ann@x\r"),
                                      std::string("ann\0@x", 7), std::string(256, 'o')}) {
    EXPECT_FALSE(
        AddKillRecord(kill_, offender, KillDuration::kForever, KillType::kDontIndex, today));
  }
  EXPECT_FALSE(Exists(kill_));
  ASSERT_TRUE(AddKillRecord(kill_, std::string(255, 'o'), KillDuration::kForever,
                            KillType::kDontIndex, today));
  EXPECT_EQ(Read(kill_), std::string(255, 'o') + "\n000000\n1\n");
}

TEST_F(KillFileTest, FilterExpressionLengths) {
  EXPECT_FALSE(AddFilterExpression(filter_, ""));
  EXPECT_FALSE(AddFilterExpression(filter_, std::string(129, 'x')));
  EXPECT_FALSE(Exists(filter_));
  EXPECT_FALSE(AddFilterExpression(filter_, "Re:\nx"));
  EXPECT_FALSE(AddFilterExpression(filter_, "Re:\r"));
  EXPECT_FALSE(AddFilterExpression(filter_, std::string("Re\0:", 4)));
  EXPECT_FALSE(Exists(filter_));
  EXPECT_TRUE(AddFilterExpression(filter_, std::string(128, 'x')));
  EXPECT_TRUE(AddFilterExpression(filter_, "Re:"));
  EXPECT_EQ(Read(filter_), std::string(128, 'x') + "\nRe:\n");
}

TEST_F(KillFileTest, RemoveTakesTheFirstRecordOnly) {
  Write(kill_, "a@x\n000000\n1\nAnn <b@x>\n260407\n0\na@x\n270101\n0\n");
  EXPECT_EQ(RemoveKillRecord(kill_, temp_, "a@x"), Removal::kRemoved);
  EXPECT_EQ(Read(kill_), "Ann <b@x>\n260407\n0\na@x\n270101\n0\n");
  EXPECT_EQ(RemoveKillRecord(kill_, temp_, "Ann <b@x>"), Removal::kRemoved);
  EXPECT_EQ(Read(kill_), "a@x\n270101\n0\n");
  EXPECT_EQ(RemoveKillRecord(kill_, temp_, "gone@x"), Removal::kNotInFile);
  EXPECT_EQ(Read(kill_), "a@x\n270101\n0\n");
  EXPECT_FALSE(Exists(temp_));
}

TEST_F(KillFileTest, RemovingTheLastRecordDeletesTheFile) {
  Write(kill_, "a@x\n000000\n1\n");
  EXPECT_EQ(RemoveKillRecord(kill_, temp_, "a@x"), Removal::kRemoved);
  EXPECT_FALSE(Exists(kill_));
  EXPECT_EQ(RemoveKillRecord(kill_, temp_, "a@x"), Removal::kNoFile);
  Write(filter_, "Re:\n");
  EXPECT_EQ(RemoveFilterExpression(filter_, temp_, "Re:"), Removal::kRemoved);
  EXPECT_FALSE(Exists(filter_));
}

// A file of one record whose offender merely has the same length is not the record asked for.
TEST_F(KillFileTest, OneRecordOfAnotherOffenderStays) {
  Write(kill_, "b@x\n000000\n1\n");
  EXPECT_EQ(RemoveKillRecord(kill_, temp_, "a@x"), Removal::kNotInFile);
  EXPECT_EQ(Read(kill_), "b@x\n000000\n1\n");
  Write(filter_, "Re:\nSPAM\n");
  EXPECT_EQ(RemoveFilterExpression(filter_, temp_, "SPAM"), Removal::kRemoved);
  EXPECT_EQ(Read(filter_), "Re:\n");
}

TEST_F(KillFileTest, PurgeByDateWithAFixedClock) {
  // Added on 10 January with "1 Month": stamp 260210.
  Write(kill_, "a@x\n260210\n1\nb@x\n000000\n0\nc@x\n251231\n1\nd@x\n260101\n0\ne@x\n270101\n1\n");
  EXPECT_EQ(PurgeKillFile(kill_, FixedClock(2026, 2, 10).Now()).expired, 2);
  EXPECT_EQ(Read(kill_), "a@x\n260210\n1\nb@x\n000000\n0\ne@x\n270101\n1\n");
  EXPECT_EQ(PurgeKillFile(kill_, FixedClock(2026, 2, 10).Now()).expired, 0);
  EXPECT_EQ(PurgeKillFile(kill_, FixedClock(2026, 2, 11).Now()).expired, 1);
  EXPECT_EQ(Read(kill_), "b@x\n000000\n0\ne@x\n270101\n1\n");
}

TEST_F(KillFileTest, PurgeOfEveryRecordDeletesTheFile) {
  Write(kill_, "a@x\n990101\n1\nb@x\n000105\n0\n");
  // Stamps compare as numbers: year 00 is earlier than year 99.
  EXPECT_EQ(PurgeKillFile(kill_, FixedClock(2000, 1, 6).Now()).expired, 1);
  EXPECT_EQ(Read(kill_), "a@x\n990101\n1\n");
  EXPECT_EQ(PurgeKillFile(kill_, FixedClock(2099, 6, 1).Now()).expired, 1);
  EXPECT_FALSE(Exists(kill_));
  EXPECT_FALSE(PurgeKillFile(kill_, FixedClock(2099, 6, 1).Now()).fileFound);
}

// Kill records enough to pass `bytes`, each "o<n>@example.com", "000000", "0"; the first and
// the last one expire on 260101.
std::string LongKillfile(size_t bytes) {
  std::string text = "first@example.com\n251231\n1\n";
  for (int n = 0; text.size() < bytes; ++n) {
    text += "o" + std::to_string(n) + "@example.com\n000000\n0\n";
  }
  return text + "last@example.com\n251231\n1\n";
}

constexpr size_t kPastReadBound = (size_t{64} << 20) + 4096;

// A Killfile longer than a read bound used to be written back without its end, cut inside a
// record; every record after the bound must survive the purge.
TEST_F(KillFileTest, PurgeOfAVeryLongFileKeepsItsEnd) {
  const std::string text = LongKillfile(kPastReadBound);
  Write(kill_, text);
  KillFilePurge purge = PurgeKillFile(kill_, FixedClock(2026, 1, 1).Now());
  EXPECT_TRUE(purge.error.empty()) << purge.error;
  EXPECT_EQ(purge.expired, 2);
  const std::string first = "first@example.com\n251231\n1\n";
  const std::string last = "last@example.com\n251231\n1\n";
  const std::string expected = text.substr(first.size(), text.size() - first.size() - last.size());
  const std::string kept = Read(kill_);
  EXPECT_EQ(kept.size(), expected.size());
  EXPECT_TRUE(kept == expected) << "the purged file differs from the records kept";
}

// The same for removing an entry: the records after the read bound stay, and one there can be
// removed.
TEST_F(KillFileTest, RemovalFromAVeryLongFileKeepsItsEnd) {
  const std::string text = LongKillfile(kPastReadBound);
  Write(kill_, text);
  const std::string first = "first@example.com\n251231\n1\n";
  const std::string last = "last@example.com\n251231\n1\n";
  EXPECT_EQ(RemoveKillRecord(kill_, temp_, "first@example.com"), Removal::kRemoved);
  EXPECT_EQ(RemoveKillRecord(kill_, temp_, "last@example.com"), Removal::kRemoved);
  const std::string expected = text.substr(first.size(), text.size() - first.size() - last.size());
  const std::string rest = Read(kill_);
  EXPECT_EQ(rest.size(), expected.size());
  EXPECT_TRUE(rest == expected) << "the file differs from the records left";
  EXPECT_FALSE(Exists(temp_));

  std::string filter;
  for (int n = 0; filter.size() < kPastReadBound; ++n)
    filter += "expression " + std::to_string(n) + "\n";
  Write(filter_, filter + "at the end\n");
  EXPECT_EQ(RemoveFilterExpression(filter_, temp_, "at the end"), Removal::kRemoved);
  EXPECT_EQ(Read(filter_).size(), filter.size());
  EXPECT_TRUE(Read(filter_) == filter);
}

// A record longer than any the program writes is not taken apart: the file stays as it is and
// the purge says why.
TEST_F(KillFileTest, PurgeRefusesAnOverlongRecord) {
  const std::string text =
      "a@x\n251231\n1\n" + std::string(size_t{2} << 20, 'o') + "\n251231\n1\nb@x\n000000\n0\n";
  Write(kill_, text);
  KillFilePurge purge = PurgeKillFile(kill_, FixedClock(2026, 1, 1).Now());
  EXPECT_TRUE(purge.fileFound);
  EXPECT_FALSE(purge.error.empty());
  EXPECT_EQ(purge.expired, 0);
  EXPECT_TRUE(Read(kill_) == text);
}

// A record cut short at the end of the file is still one record: it is kept, not glued to
// anything, whether the file is read in one piece or the record comes after many pieces.
TEST_F(KillFileTest, PurgeKeepsARecordCutShortAtTheEnd) {
  Write(kill_, "a@x\n251231\n1\nb@x\n0000");
  KillFilePurge purge = PurgeKillFile(kill_, FixedClock(2026, 1, 1).Now());
  EXPECT_EQ(purge.expired, 1);
  EXPECT_EQ(Read(kill_), "b@x\n0000");

  const std::string longFile = LongKillfile(size_t{200} << 10);
  Write(kill_, longFile + "b@x\n0000");
  purge = PurgeKillFile(kill_, FixedClock(2026, 1, 1).Now());
  EXPECT_EQ(purge.expired, 2);
  const std::string first = "first@example.com\n251231\n1\n";
  const std::string last = "last@example.com\n251231\n1\n";
  EXPECT_TRUE(Read(kill_) ==
              longFile.substr(first.size(), longFile.size() - first.size() - last.size()) +
                  "b@x\n0000");
}

// A Killfile whose last line has no LF (written by hand, by another program) or whose last
// record is cut short: the added record starts a record of its own, so every reader (the kill
// control's list, the purge, the header fetch) still finds it and everything after it in step.
TEST_F(KillFileTest, AnAddedRecordStartsWhereARecordStarts) {
  std::tm today = FixedClock(2026, 3, 7).Now();
  const std::string added = "new@x\n000000\n1\n";
  struct Case {
    const char* before;
    const char* leadIn;  // what goes between the old bytes and the new record
  };
  for (Case c : {Case{"", ""}, Case{"a@x\n000000\n0\n", ""}, Case{"a@x\n000000\n0", "\n"},
                 Case{"a@x\n260101\n", "0\n"}, Case{"a@x\n2601", "\n0\n"},
                 Case{"a@x\n", "000001\n0\n"}, Case{"a@x", "\n000001\n0\n"},
                 Case{"b@x\n000000\n1\na@x", "\n000001\n0\n"}}) {
    SCOPED_TRACE(c.before);
    if (*c.before != '\0') Write(kill_, c.before);
    ASSERT_TRUE(AddKillRecord(kill_, "new@x", KillDuration::kForever, KillType::kDontIndex, today));
    const std::string text = Read(kill_);
    EXPECT_EQ(text, std::string(c.before) + c.leadIn + added);
    const std::optional<std::string> rules = ReadKillRules(kill_, 1 << 20);
    ASSERT_TRUE(rules);
    EXPECT_EQ(JudgeArticle("subject", "new@x", *rules, std::nullopt), ArticleVerdict::kDrop);
    const std::vector<KillListEntry> rows = ReadKillList(*rules, 260307);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().offender, "new@x");
    EXPECT_EQ(rows.back().type, "  Kill");
    // Removing it takes out the added record and nothing else.
    EXPECT_EQ(RemoveKillRecord(kill_, temp_, "new@x"), Removal::kRemoved);
    const std::string left = std::string(c.before) + c.leadIn;
    EXPECT_EQ(Exists(kill_), !left.empty());
    if (!left.empty()) {
      EXPECT_EQ(Read(kill_), left);
    }
    std::filesystem::remove(kill_);
  }
  // An expression after a last line without LF is a line of its own.
  Write(filter_, "Make money");
  ASSERT_TRUE(AddFilterExpression(filter_, "Free"));
  EXPECT_EQ(Read(filter_), "Make money\nFree\n");
}

// A link planted where the program appends must not carry the records to the file it points
// at, and a pipe there must not hang the window.
TEST_F(KillFileTest, AddsNeverWriteThroughALinkOrIntoAPipe) {
  std::tm today = FixedClock(2026, 3, 7).Now();
  const std::string outside = dir_ + "/outside";
  struct Case {
    const char* what;
    std::function<bool(const std::string&)> add;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"Killfile",
       [&](const std::string& path) {
         return AddKillRecord(path, "spam@x", KillDuration::kForever, KillType::kDontIndex, today)
             .has_value();
       },
       kill_},
      {"Filterfile", [&](const std::string& path) { return AddFilterExpression(path, "SPAM"); },
       filter_},
  };
  for (const Case& c : cases) {
    Write(outside, "not the program's\n");
    ASSERT_EQ(symlink(outside.c_str(), c.path.c_str()), 0) << c.what;
    EXPECT_FALSE(c.add(c.path)) << c.what;
    EXPECT_EQ(Read(outside), "not the program's\n") << c.what;
    EXPECT_TRUE(std::filesystem::is_symlink(c.path)) << c.what;
    std::filesystem::remove(c.path);

    ASSERT_EQ(mkfifo(c.path.c_str(), 0600), 0) << c.what;
    alarm(20);  // a hang fails the test instead of stalling the suite
    EXPECT_FALSE(c.add(c.path)) << c.what;
    alarm(0);
    std::filesystem::remove(c.path);
  }
}

// The rules the header fetch applies are read only from a plain Killfile or Filterfile: a link
// planted there (to rules of someone else's choosing) is not read through.
TEST_F(KillFileTest, RulesAreNotReadThroughALink) {
  for (const std::string& path : {kill_, filter_}) {
    const std::string outside = dir_ + "/outside";
    Write(outside, "spam@x\n000000\n1\n");
    ASSERT_EQ(symlink(outside.c_str(), path.c_str()), 0) << path;
    EXPECT_FALSE(ReadKillRules(path, 1 << 20).has_value()) << path;
    std::filesystem::remove(path);
    Write(path, "spam@x\n000000\n1\n");
    EXPECT_EQ(ReadKillRules(path, 1 << 20).value_or(""), "spam@x\n000000\n1\n") << path;
    std::filesystem::remove(path);
  }
}

// A link left at the removal's temporary name is neither written through nor renamed over the
// Killfile.
TEST_F(KillFileTest, RemovalReplacesALinkAtItsTemporaryName) {
  const std::string outside = dir_ + "/outside";
  Write(outside, "not the program's\n");
  Write(kill_, "a@x\n000000\n1\nb@x\n000000\n0\n");
  ASSERT_EQ(symlink(outside.c_str(), temp_.c_str()), 0);
  EXPECT_EQ(RemoveKillRecord(kill_, temp_, "a@x"), Removal::kRemoved);
  EXPECT_EQ(Read(outside), "not the program's\n");
  EXPECT_FALSE(std::filesystem::is_symlink(kill_));
  EXPECT_EQ(Read(kill_), "b@x\n000000\n0\n");
  EXPECT_FALSE(Exists(temp_));
}

// The one-record shortcut must not delete a file whose only record is another offender's of
// the same length.
TEST_F(KillFileTest, RemovingComparesTheOffenderNotTheSize) {
  Write(kill_, "bob@y\n000000\n1\n");
  EXPECT_EQ(RemoveKillRecord(kill_, temp_, "ann@x"), Removal::kNotInFile);
  EXPECT_EQ(Read(kill_), "bob@y\n000000\n1\n");
  Write(filter_, "abc\n");
  EXPECT_EQ(RemoveFilterExpression(filter_, temp_, "xyz"), Removal::kNotInFile);
  EXPECT_EQ(Read(filter_), "abc\n");
}

// Records added while removals and purges rewrite the file are never lost, and a reader sees
// whole records only.
TEST_F(KillFileTest, AddsDuringRewritesAreKept) {
  std::tm today = FixedClock(2026, 3, 7).Now();
  std::string seed;
  for (int i = 0; i < 200; ++i) seed += "gone" + std::to_string(i) + "@x\n000000\n1\n";
  Write(kill_, seed);
  constexpr int kAdds = 200;
  std::thread adder([&] {
    for (int i = 0; i < kAdds; ++i) {
      AddKillRecord(kill_, "new" + std::to_string(i) + "@x", KillDuration::kForever,
                    KillType::kMarkAsRead, today);
    }
  });
  std::thread remover([&] {
    for (int i = 0; i < 200; ++i) {
      RemoveKillRecord(kill_, temp_, "gone" + std::to_string(i) + "@x");
      PurgeKillFile(kill_, today);
      if (auto text = ReadKillRules(kill_, size_t{1} << 20)) {
        EXPECT_TRUE(text->empty() || text->back() == '\n');
        size_t lines = 0;
        for (char c : *text) lines += c == '\n';
        EXPECT_EQ(lines % 3, 0u);
      }
    }
  });
  adder.join();
  remover.join();
  std::string expected;
  for (int i = 0; i < kAdds; ++i) expected += "new" + std::to_string(i) + "@x\n000000\n0\n";
  EXPECT_EQ(Read(kill_), expected);
}

}  // namespace
