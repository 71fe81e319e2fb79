/*
 * Checks how a new list of group lines becomes a new Subscribed file and what happens to the group
 * files on the way. The planning and parsing tests work on texts in memory and ask nothing of the
 * disk, so there only the names in the old text block a number. The saving tests run the whole
 * path, from reading the old file to the final rename, in a temporary directory made for each
 * test.
 */
#include "groups/Subscriptions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Lines = std::vector<std::string>;

// Both texts are whole Subscribed files: a count line, then a group line and a file name for each
// group. `dropped` is compared in order, which is the order of the old file.
struct NumberingCase {
  const char* name;
  const char* oldText;
  Lines newList;
  const char* newText;
  Lines dropped;
};

class NumberingTest : public ::testing::TestWithParam<NumberingCase> {};

TEST_P(NumberingTest, KeepsNumbersAndGivesFreeOnes) {
  SubscriptionSave save = PlanSubscriptionSave(GetParam().oldText, GetParam().newList);
  EXPECT_EQ(save.text, GetParam().newText);
  EXPECT_EQ(save.dropped, GetParam().dropped);
}

// A new group's number starts from its position in the list. In DroppedAndNew, c.g stands at
// position 1, but the old text holds QX01.ngf, so it gets QX02.ngf. In TwiceListedGetsTwoFiles the
// first a.g uses up the only old entry, so the second is numbered as a new group.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberingTest,
    ::testing::Values(
        NumberingCase{"DroppedAndNew", "2\na.g y\nQX00.ngf\nb.g y\nQX01.ngf\n", {"b.g y", "c.g y"},
                      "2\nb.g y\nQX01.ngf\nc.g y\nQX02.ngf\n", {"QX00.ngf"}},
        NumberingCase{"SkipsTakenNumber", "1\na.g y\nQX01.ngf\n", {"a.g y", "b.g y"},
                      "2\na.g y\nQX01.ngf\nb.g y\nQX02.ngf\n", {}},
        NumberingCase{"WholeLinesOnly", "2\nalt.comp.os y\nQX00.ngf\ncomp.os y\nQX01.ngf\n",
                      {"comp.os y"}, "1\ncomp.os y\nQX01.ngf\n", {"QX00.ngf"}},
        NumberingCase{"EmptiedList", "2\na.g y\nQX00.ngf\nb.g n\nQX07.ngf\n", {}, "0\n",
                      {"QX00.ngf", "QX07.ngf"}},
        NumberingCase{"TwiceListedGetsTwoFiles", "1\na.g y\nQX00.ngf\n", {"a.g y", "a.g y"},
                      "2\na.g y\nQX00.ngf\na.g y\nQX01.ngf\n", {}},
        // A damaged file must not let a save delete files outside the data directory.
        NumberingCase{"UnsafeNameNeverDropped", "1\na.g y\n../../victim\n", {},
                      "0\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// With no old names in the way the number equals the position, so the list runs across the change
// from one digit to two: QX09.ngf, then QX10.ngf without a padding zero.
TEST(NumberingTest, ElevenNewGroupsInAnEmptyList) {
  Lines groups;
  for (int i = 0; i < 11; ++i) groups.push_back("g" + std::to_string(i) + " y");
  SubscriptionSave save = PlanSubscriptionSave("0\n", groups);
  std::vector<SubscribedEntry> entries = ParseSubscribed(save.text);
  ASSERT_EQ(entries.size(), 11u);
  EXPECT_EQ(entries[0].fileName, "QX00.ngf");
  EXPECT_EQ(entries[9].fileName, "QX09.ngf");
  EXPECT_EQ(entries[10].fileName, "QX10.ngf");
  EXPECT_EQ(entries[10].groupName, "g10");
}

TEST(SubscribedFileTest, ParseCutsAndRefusesUnsafeNames) {
  std::vector<SubscribedEntry> entries =
      ParseSubscribed("3\ncomp.os y\nQX00.ngf\nalt.x m\n/etc/passwd\nmissing y\n");
  // An entry whose file name is refused or absent still counts as an entry, with an empty name, so
  // its group is not lost.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].groupName, "comp.os");
  EXPECT_EQ(entries[0].fileName, "QX00.ngf");
  EXPECT_EQ(entries[1].fileName, "");
  EXPECT_EQ(entries[2].fileName, "");
  // The count line is only a claim: five are announced, but one group is there and one entry comes
  // back.
  EXPECT_TRUE(ParseSubscribed("5\na y\nQX00.ngf\n").size() == 1);
  EXPECT_TRUE(ParseSubscribed("").empty());
}

TEST(SubscribedFileTest, ItemTextsAndMarkers) {
  EXPECT_EQ(ItemTextForGroupLine("comp.os y").text, "comp.os ");
  EXPECT_EQ(ItemTextForGroupLine("comp.os y").marker, " ");
  EXPECT_EQ(ItemTextForGroupLine("comp.os n").marker, "*");
  EXPECT_EQ(ItemTextForGroupLine("comp.os m").marker, "m");
  // None of the three endings fits, so the line stays whole; a fitting one loses only its last
  // letter and keeps the blank.
  EXPECT_EQ(ItemTextForGroupLine("comp.os =alt.x").text, "comp.os =alt.x");
  EXPECT_EQ(ItemTextForGroupLine("comp.os =alt.x").marker, " ");
}

class SaveSubscriptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/orvik-subs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, so absence has to be checked with Exists.
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // This follows links, so a link whose target is gone counts as absent.
  bool Exists(const std::string& name) { return std::filesystem::exists(dir_ + "/" + name); }
  std::string dir_;
};

TEST_F(SaveSubscriptionsTest, WritesTheFileAndDeletesDroppedGroupFiles) {
  Write("Subscribed", "2\na.g y\nQX00.ngf\nb.g y\nQX01.ngf\n");
  Write("QX00.ngf", "990101 010000\n");
  Write("QX01.ngf", "990101 010000\n");
  ASSERT_TRUE(SaveSubscriptions(dir_, {"b.g y", "c.g y"}));
  EXPECT_EQ(Read("Subscribed"), "2\nb.g y\nQX01.ngf\nc.g y\nQX02.ngf\n");
  EXPECT_FALSE(Exists("QX00.ngf"));
  EXPECT_TRUE(Exists("QX01.ngf"));
  EXPECT_FALSE(Exists("TempNGL"));
}

// A link planted under the temporary name once sent the new subscriptions to the file it named.
TEST_F(SaveSubscriptionsTest, NeverWritesThroughALinkAtTheTemporaryName) {
  Write("Subscribed", "1\na.g y\nQX00.ngf\n");
  Write("outside", "untouched\n");
  ASSERT_EQ(symlink((dir_ + "/outside").c_str(), (dir_ + "/TempNGL").c_str()), 0);
  ASSERT_TRUE(SaveSubscriptions(dir_, {"b.g y"}));
  EXPECT_EQ(Read("outside"), "untouched\n");
  // QX00.ngf is not given again although a.g is dropped: old names stay taken while new ones are
  // chosen.
  EXPECT_EQ(Read("Subscribed"), "1\nb.g y\nQX01.ngf\n");
}

// A Subscribed that was a link to another directory's file had its group files, named there,
// deleted here and was replaced; it is now left as it is.
TEST_F(SaveSubscriptionsTest, ASubscribedThatIsALinkIsLeftAlone) {
  Write("elsewhere", "1\na.g y\nQX00.ngf\n");
  Write("QX00.ngf", "990101 010000\n");
  ASSERT_EQ(symlink((dir_ + "/elsewhere").c_str(), (dir_ + "/Subscribed").c_str()), 0);
  EXPECT_FALSE(SaveSubscriptions(dir_, {"b.g y"}));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ + "/Subscribed"));
  EXPECT_EQ(Read("elsewhere"), "1\na.g y\nQX00.ngf\n");
  // The linked text names this file for a.g, which the new list drops, so it survives only because
  // the save stops before any deletion.
  EXPECT_TRUE(Exists("QX00.ngf"));
  EXPECT_FALSE(Exists("TempNGL"));
}

TEST_F(SaveSubscriptionsTest, NoSubscribedFileWritesNothing) {
  // A save needs an old file to replace, so the first one must be made beforehand.
  EXPECT_FALSE(SaveSubscriptions(dir_, {"a.g y"}));
  EXPECT_FALSE(Exists("Subscribed"));
  EXPECT_FALSE(Exists("TempNGL"));
}

}  // namespace
