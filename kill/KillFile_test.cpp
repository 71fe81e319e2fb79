#include "kill/KillFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "index/DateStamp.h"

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
  added = AddKillRecord(kill_, "Ann <ann@x>", KillDuration::kOneMonth, KillType::kMarkAsRead,
                        today);
  ASSERT_TRUE(added);
  EXPECT_EQ(added->days, "    30");
  EXPECT_EQ(added->type, "  Iggy");
  EXPECT_EQ(Read(kill_), "abc\n000000\n1\nAnn <ann@x>\n260407\n0\n");
}

TEST_F(KillFileTest, OneMonthStamps) {
  EXPECT_EQ(OneMonthStamp(FixedClock(2001, 1, 31).Now()), "010231");
  EXPECT_EQ(OneMonthStamp(FixedClock(2099, 12, 5).Now()), "000105");
  EXPECT_EQ(OneMonthStamp(FixedClock(2026, 12, 31).Now()), "270131");
}

// One offender is one line: a LF typed or pasted into it must not make a record of four lines.
TEST_F(KillFileTest, OffenderIsOneLineAndAtMost255) {
  std::tm today = FixedClock(2026, 3, 7).Now();
  ASSERT_TRUE(AddKillRecord(kill_, "ann@x\n000000", KillDuration::kForever, KillType::kDontIndex,
                            today));
  ASSERT_TRUE(AddKillRecord(kill_, std::string(300, 'o'), KillDuration::kForever,
                            KillType::kDontIndex, today));
  EXPECT_EQ(Read(kill_), "ann@x\n000000\n1\n" + std::string(255, 'o') + "\n000000\n1\n");
}

TEST_F(KillFileTest, FilterExpressionLengths) {
  EXPECT_FALSE(AddFilterExpression(filter_, ""));
  EXPECT_FALSE(AddFilterExpression(filter_, std::string(129, 'x')));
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
  EXPECT_EQ(PurgeKillFile(kill_, FixedClock(2026, 2, 10).Now()), 2);
  EXPECT_EQ(Read(kill_), "a@x\n260210\n1\nb@x\n000000\n0\ne@x\n270101\n1\n");
  EXPECT_EQ(PurgeKillFile(kill_, FixedClock(2026, 2, 10).Now()), 0);
  EXPECT_EQ(PurgeKillFile(kill_, FixedClock(2026, 2, 11).Now()), 1);
  EXPECT_EQ(Read(kill_), "b@x\n000000\n0\ne@x\n270101\n1\n");
}

TEST_F(KillFileTest, PurgeOfEveryRecordDeletesTheFile) {
  Write(kill_, "a@x\n990101\n1\nb@x\n000105\n0\n");
  // Stamps compare as numbers: year 00 is earlier than year 99.
  EXPECT_EQ(PurgeKillFile(kill_, FixedClock(2000, 1, 6).Now()), 1);
  EXPECT_EQ(Read(kill_), "a@x\n990101\n1\n");
  EXPECT_EQ(PurgeKillFile(kill_, FixedClock(2099, 6, 1).Now()), 1);
  EXPECT_FALSE(Exists(kill_));
  EXPECT_FALSE(PurgeKillFile(kill_, FixedClock(2099, 6, 1).Now()));
}

}  // namespace
