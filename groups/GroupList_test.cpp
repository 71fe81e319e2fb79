/*
 * Checks the text functions behind the group lists: turning server answer lines into "name status"
 * lines, judging a stored list, reading its count and merging new groups into it. The tests work
 * on strings alone, with no server, window or file. The pieces build on each other: the lines and
 * count taken from an answer have the form that the merge accepts, and the merge result has the
 * stamp, group lines and trailer that the validity check looks for.
 */
#include "groups/GroupList.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

// The empty third line is skipped and not counted, which leaves 3. A status of "=other.group" is
// stored as the single character p.
TEST(GroupListTest, GroupLinesFromServerLines) {
  unsigned count = 0;
  std::string lines = GroupLinesFromAnswer(
      "comp.os 0000001234 0000000001 y\r\nalt.test 10 1 m\r\n\r\nalias.x 0 0 =other.group\r\n",
      &count);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(lines, "comp.os y\nalt.test m\nalias.x p\n");
}

// The line is a std::string because one case holds a NUL, which would end a C string early.
struct ServerLineCase {
  std::string line;
  const char* groupLine;  // nullptr: the line is skipped
};

// Lines a server should never send: each used to become a group line that broke the count and
// the one-group-per-line form of the list files. A dot-stuffed name is undone.
TEST(GroupListTest, BrokenServerLinesAreSkipped) {
  // One leading dot is removed: "..hidden.group" gives ".hidden.group" and ".odd" gives "odd". A
  // line may come without its line end, but a lone LF or CR at the end rejects it.
  const ServerLineCase cases[] = {
      {"comp.os 10 1 y\r\n", "comp.os y\n"},
      {"comp.os 10 1 y", "comp.os y\n"},
      {"..hidden.group 10 1 y\r\n", ".hidden.group y\n"},
      {".odd 10 1 m\r\n", "odd m\n"},
      {"bare\nlf 10 1 y\r\n", nullptr},
      {"comp.os 10 1 y\n", nullptr},
      {"bare\rcr 10 1 y\r\n", nullptr},
      {"comp.os 10 1 y\r", nullptr},
      {"nul\0x 10 1 y\r\n"s, nullptr},
      {"noblank\r\n", nullptr},
      {" 10 1 y\r\n", nullptr},
      {"comp.os 10 1 \r\n", nullptr},
      {"..\r\n", nullptr},
      {"\r\n", nullptr},
  };
  for (const ServerLineCase& c : cases) {
    std::optional<std::string> line = GroupLineFromServerLine(c.line);
    if (c.groupLine == nullptr) {
      EXPECT_FALSE(line) << "\"" << c.line << "\" gave \"" << line.value_or("") << "\"";
    } else {
      // The fallback text makes a wrongly skipped line fail the comparison with a readable
      // message.
      EXPECT_EQ(line.value_or("<skipped>"), c.groupLine) << "\"" << c.line << "\"";
    }
  }
  unsigned count = 0;
  // "b\nc 1 1 y" counts as one line, since only CR LF separates lines, and is dropped whole: c is
  // not rescued from it.
  EXPECT_EQ(GroupLinesFromAnswer("a 1 1 y\r\nb\nc 1 1 y\r\n\0 1 1 n\r\nd 1 1 m\r\n"s, &count),
            "a y\nd m\n");
  EXPECT_EQ(count, 2u);
}

struct ValidityCase {
  const char* file;
  bool valid;
};

class GroupListValidityTest : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(GroupListValidityTest, ValidFileRules) {
  EXPECT_EQ(IsValidGroupList(GetParam().file), GetParam().valid) << GetParam().file;
}

// The last LF is optional. The refused files have a count of 0, a status of two characters, a
// trailer without a number, a short stamp, or nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Files, GroupListValidityTest,
    ::testing::Values(ValidityCase{"260101 120000\na y\nbb n\nc m\n3 Groups listed.", true},
                      ValidityCase{"260101 120000\na y\nbb n\nc m\n3 Groups listed.\n", true},
                      ValidityCase{"260101 120000\na y\n0 Groups listed.", false},
                      ValidityCase{"260101 120000\na yy\nb n\n2 Groups listed.", false},
                      ValidityCase{"260101 120000\na y\nb n\nGroups listed.", false},
                      ValidityCase{"2601\na y\n1 Groups", false}, ValidityCase{"", false}));

// The number is read from the trailer and not counted from the group lines: one group under "12
// Groups listed." still gives 12. Without a trailer there is no value.
TEST(GroupListTest, CountFromTheTrailerAfterShortLines) {
  EXPECT_EQ(GroupListCount("260101 120000\nlong.group.name y\na y\n2 Groups listed."), 2u);
  EXPECT_EQ(GroupListCount("260101 120000\na y\n12 Groups listed.\n"), 12u);
  EXPECT_FALSE(GroupListCount("260101 120000\na y\n"));
}

// The old trailer is replaced, with 3 + 2 = 5, and the new stamp takes the place of the old one.
// An old list without a readable trailer gives no merged list.
TEST(GroupListTest, MergeAppendsNewLinesAndRestamps) {
  std::optional<std::string> merged = MergeGroupLists(
      "260101 120000\na y\nb y\nc n\n3 Groups listed.", "d y\ne m\n", 2, "260305 081500");
  ASSERT_TRUE(merged);
  EXPECT_EQ(*merged, "260305 081500\na y\nb y\nc n\nd y\ne m\n5 Groups listed.");
  EXPECT_FALSE(MergeGroupLists("260101 120000\na y\nbroken", "d y\n", 1, "260305 081500"));
}

// NEWGROUPS answers with groups made in the second of the list's stamp too: those already listed
// (whatever their status now) are not listed twice.
TEST(GroupListTest, MergeListsNoGroupTwice) {
  // b keeps its old status y, and the repeated d is added once. The trailer therefore says 2 + 1 =
  // 3, not 2 plus the 3 passed in.
  std::optional<std::string> merged = MergeGroupLists(
      "260101 120000\na y\nb y\n2 Groups listed.", "b m\nd y\nd y\n", 3, "260305 081500");
  ASSERT_TRUE(merged);
  EXPECT_EQ(*merged, "260305 081500\na y\nb y\nd y\n3 Groups listed.");
}

}  // namespace
