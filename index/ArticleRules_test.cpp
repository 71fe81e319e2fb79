#include "index/ArticleRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FilterCase {
  const char* filter;
  const char* subject;
  ArticleVerdict verdict;
};

// An empty line in the Filterfile used to drop every article: the empty text is part of every
// subject. Such a line is no expression; the lines around it still are.
TEST(ArticleRulesTest, EmptyFilterLinesFilterNothing) {
  const FilterCase cases[] = {
      {"\n", "hello", ArticleVerdict::kUnread},
      {"\n\n\n", "", ArticleVerdict::kUnread},
      {"Re:\n\nSPAM\n", "hello", ArticleVerdict::kUnread},
      {"Re:\n\nSPAM\n", "Re: hello", ArticleVerdict::kDrop},
      {"Re:\n\nSPAM\n", "cheap SPAM", ArticleVerdict::kDrop},
      {"\nSPAM\n", "cheap SPAM", ArticleVerdict::kDrop},
      {"SPAM\n\n", "hello", ArticleVerdict::kUnread},
  };
  for (const FilterCase& c : cases) {
    EXPECT_EQ(JudgeArticle(c.subject, "ann@x", std::nullopt, std::string(c.filter)), c.verdict)
        << "filter \"" << c.filter << "\", subject \"" << c.subject << "\"";
  }
}

// With the empty line passed over, the kill file still decides.
TEST(ArticleRulesTest, KillFileStillAskedAfterAnEmptyFilterLine) {
  const std::string kill = "ann@x\n000000\n1\nbob@x\n000000\n0\n";
  EXPECT_EQ(JudgeArticle("hello", "ann@x", kill, std::string("\n")), ArticleVerdict::kDrop);
  EXPECT_EQ(JudgeArticle("hello", "bob@x", kill, std::string("\n")), ArticleVerdict::kRead);
  EXPECT_EQ(JudgeArticle("hello", "cy@x", kill, std::string("\n")), ArticleVerdict::kUnread);
}

}  // namespace
