#include "groups/GroupList.h"

#include <gtest/gtest.h>

namespace {

TEST(GroupListTest, GroupLinesFromServerLines) {
  unsigned count = 0;
  std::string lines = GroupLinesFromAnswer(
      "comp.os 0000001234 0000000001 y\r\nalt.test 10 1 m\r\n\r\nalias.x 0 0 =other.group\r\n",
      &count);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(lines, "comp.os y\nalt.test m\nalias.x p\n");
}

struct ValidityCase {
  const char* file;
  bool valid;
};

class GroupListValidityTest : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(GroupListValidityTest, ValidFileRules) {
  EXPECT_EQ(IsValidGroupList(GetParam().file), GetParam().valid) << GetParam().file;
}

INSTANTIATE_TEST_SUITE_P(
    Files, GroupListValidityTest,
    ::testing::Values(ValidityCase{"260101 120000\na y\nbb n\nc m\n3 Groups listed.", true},
                      ValidityCase{"260101 120000\na y\nbb n\nc m\n3 Groups listed.\n", true},
                      ValidityCase{"260101 120000\na y\n0 Groups listed.", false},
                      ValidityCase{"260101 120000\na yy\nb n\n2 Groups listed.", false},
                      ValidityCase{"260101 120000\na y\nb n\nGroups listed.", false},
                      ValidityCase{"2601\na y\n1 Groups", false},
                      ValidityCase{"", false}));

TEST(GroupListTest, CountFromTheTrailerAfterShortLines) {
  EXPECT_EQ(GroupListCount("260101 120000\nlong.group.name y\na y\n2 Groups listed."), 2u);
  EXPECT_EQ(GroupListCount("260101 120000\na y\n12 Groups listed.\n"), 12u);
  EXPECT_FALSE(GroupListCount("260101 120000\na y\n"));
}

TEST(GroupListTest, MergeAppendsNewLinesAndRestamps) {
  std::optional<std::string> merged =
      MergeGroupLists("260101 120000\na y\nb y\nc n\n3 Groups listed.", "d y\ne m\n", 2,
                      "260305 081500");
  ASSERT_TRUE(merged);
  EXPECT_EQ(*merged, "260305 081500\na y\nb y\nc n\nd y\ne m\n5 Groups listed.");
  EXPECT_FALSE(MergeGroupLists("260101 120000\na y\nbroken", "d y\n", 1, "260305 081500"));
}

}  // namespace
