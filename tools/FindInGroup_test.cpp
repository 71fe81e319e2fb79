#include "tools/FindInGroup.h"

#include <gtest/gtest.h>

#include "platform/interface/ListView.h"
#include "threads/ThreadItem.h"
#include "threads/ThreadMake.h"

namespace {

class FindInGroupTest : public ::testing::Test {
 protected:
  void TearDown() override { list_.DeleteAllItems(); }
  void Threads(std::initializer_list<const char*> subjects) {
    for (const char* subject : subjects) {
      list_.AddItem(new ThreadItem(subject, "1", "ann", "0", true, nullptr));
    }
  }
  BListView list_{BRect(0, 0, 100, 100), "Thread View"};
};

TEST_F(FindInGroupTest, FirstRowHoldingThePatternFromTheStart) {
  Threads({"Linux kernels", "Hurd news", "Re: Linux kernels", "linux only"});
  struct Case {
    const char* pattern;
    int32_t start;
    int32_t row;
  } cases[] = {
      {"Linux", 0, 0}, {"Linux", 1, 2}, {"Linux", 3, -1},  // no wrap to the top
      {"linux", 0, 3},                                     // case-sensitive
      {"", 0, 0},      {"", 2, 2},      {"news", 0, 1},
      {"BSD", 0, -1},  {"x", 99, -1},   {"Hurd", -5, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindSubjectRow(list_, c.pattern, c.start), c.row) << c.pattern << " " << c.start;
  }
}

TEST_F(FindInGroupTest, AnEmptyListHasNoRow) { EXPECT_EQ(FindSubjectRow(list_, "", 0), -1); }

// The rows of one thread's article list lead with a depth marker; the search must look at their
// subjects, or a thread's articles could never be found by what they are about.
TEST_F(FindInGroupTest, ArticleRowsAreSearchedBySubjectNotDepthMarker) {
  list_.AddItem(new ThreadMake("-", "Linux kernels", "ann", "1 Jan", "0", nullptr));
  list_.AddItem(new ThreadMake("--", "Re: Linux kernels", "bob", "2 Jan", "1", nullptr));
  list_.AddItem(new ThreadMake("---", "Re: Re: BSD", "cy", "3 Jan", "2", nullptr));
  EXPECT_EQ(FindSubjectRow(list_, "BSD", 0), 2);
  EXPECT_EQ(FindSubjectRow(list_, "Linux", 1), 1);
  EXPECT_EQ(FindSubjectRow(list_, "--", 0), -1);
  EXPECT_EQ(RowSubject(list_.ItemAt(0)), "Linux kernels");
}

TEST_F(FindInGroupTest, RowsOfOtherKindsHaveNoSubject) {
  list_.AddItem(new BStringItem("Linux"));
  EXPECT_EQ(FindSubjectRow(list_, "Linux", 0), -1);
}

}  // namespace
