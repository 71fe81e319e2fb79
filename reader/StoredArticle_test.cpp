// The one reader of the stored article: where the header lines end and the body begins, for
// articles with and without header lines, and for files without an end line.
#include "reader/StoredArticle.h"

#include <gtest/gtest.h>

namespace {

TEST(StoredArticleSplit, HeaderTextBodyTextAndBodyLines) {
  struct Case {
    const char* name;
    std::string article;
    bool split;
    std::string headers, bodyLines;  // bodyText is " \n" + bodyLines
  } cases[] = {
      {"headers and body", "Subject: s \nFrom: a \n. \nline \n  \n", true, "Subject: s \nFrom: a \n",
       "line \n  \n"},
      {"no header lines", ". \nline \n  \n", true, "", "line \n  \n"},
      {"no header lines, an end line in the body", ". \na \n. \nb \n  \n", true, "",
       "a \n. \nb \n  \n"},
      {"the first end line ends the headers", "S: s \n. \n. \n  \n", true, "S: s \n", ". \n  \n"},
      {"an empty body", "Subject: s \n. \n", true, "Subject: s \n", ""},
      {"a header line of two dots", ".. \nS: s \n. \nb \n", true, ".. \nS: s \n", "b \n"},
      {"no end line", "Subject: s \nbody \n", false, "", ""},
      {"an end line without its blank", "Subject: s \n.\nbody \n", false, "", ""},
      {"empty", "", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string_view headers, body;
    ASSERT_EQ(SplitStoredArticle(c.article, &headers, &body), c.split);
    std::string_view lineHeaders, lines;
    ASSERT_EQ(SplitStoredBodyLines(c.article, &lineHeaders, &lines), c.split);
    if (!c.split) continue;
    EXPECT_EQ(headers, c.headers);
    EXPECT_EQ(body, " \n" + c.bodyLines);
    EXPECT_EQ(lineHeaders, c.headers);
    EXPECT_EQ(lines, c.bodyLines);
  }
}

// What the fetch writes reads back as it was: the header lines stored and the end line after
// them split off again, however many of them are lines of one dot.
TEST(StoredArticleSplit, StoredHeaderLinesSplitWhereTheyWereWritten) {
  for (std::string header : {"Subject: s\r\n.\r\nFrom: a\r\n", ".\r\n", "", "X: a\n.\r\n.\r\n"}) {
    SCOPED_TRACE(header);
    StoreHeaderLines(&header);
    const std::string file = header + std::string(kStoredHeaderEnd) + "body \n  \n";
    std::string_view headers, lines;
    ASSERT_TRUE(SplitStoredBodyLines(file, &headers, &lines));
    EXPECT_EQ(headers, header);
    EXPECT_EQ(lines, "body \n  \n");
  }
}

}  // namespace
