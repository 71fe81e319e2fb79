#include "groups/GroupNewList.h"

#include <gtest/gtest.h>

namespace {

TEST(NewGroupsHeadingTest, DatedOrRawStamp) {
  struct Case {
    const char* stampLine;
    const char* heading;
  };
  const Case cases[] = {
      {"260307 090500\n", "New Groups on 07 March 2026 09:05:00"},
      {"260131 000000\n", "New Groups on 31 January 2026 00:00:00"},
      {"991224 235959", "New Groups on 24 December 2099 23:59:59"},
      // A month outside 01 to 12, a stamp too short or not of digits: the stamp as it stands,
      // never a month name read from past the table.
      {"261307 090500\n", "New Groups on 261307 090500"},
      {"260007 090500\n", "New Groups on 260007 090500"},
      {"2603\n", "New Groups on 2603"},
      {"", "New Groups on "},
      {"26 307 090500\n", "New Groups on 26 307 090500"},
      {"260307-090500\n", "New Groups on 260307-090500"},
  };
  for (const Case& c : cases) EXPECT_EQ(NewGroupsHeading(c.stampLine), c.heading) << c.stampLine;
}

TEST(NewGroupsRowsTest, LinesAfterTheStampTrailerIncluded) {
  using Rows = std::vector<std::string>;
  EXPECT_EQ(NewGroupsRows("260307 090500\nalt.one y\ncomp.two m\n2 Groups listed.\n"),
            (Rows{"alt.one y", "comp.two m", "2 Groups listed."}));
  EXPECT_EQ(NewGroupsRows("260307 090500\n0 Groups listed.\n"), (Rows{"0 Groups listed."}));
  // A last line without LF is no row; a file of the stamp alone has none.
  EXPECT_EQ(NewGroupsRows("260307 090500\na y\ncut"), (Rows{"a y"}));
  EXPECT_TRUE(NewGroupsRows("260307 090500").empty());
  std::string longLine(300, 'x');
  Rows rows = NewGroupsRows("s\n" + longLine + "\nb y\n");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], std::string(255, 'x'));
  EXPECT_EQ(rows[1], "b y");
}

}  // namespace
