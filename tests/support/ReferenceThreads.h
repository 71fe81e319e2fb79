// The thread list and the article list of one thread built the plain way: every lookup scans the
// whole record area, exactly in the order of the steps the program's design gives. Tests compare
// the indexed builders of threads/ with these, and the benchmark measures the difference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "threads/ThreadBuilder.h"

namespace reference {

struct ThreadListResult {
  std::vector<ThreadRowText> rows;
  long long total = 0;
};

// The rows of the thread list over `area`, blanking lines of it as the counting lookups do.
ThreadListResult BuildThreadList(char* area, size_t size, bool unreadOnly, bool noCount);

struct ArticleListResult {
  std::vector<ArticleRowText> rows;  // the article rows, then the warning rows
  int articles = 0;
  bool cutShort = false;
};

// The article list of the thread `rootID`, with the record offsets of its rows in `posIndex`
// (grown as needed) and the last row's index in `posEnd`.
ArticleListResult BuildArticleList(const char* area, size_t size, std::string_view rootID,
                                   bool unreadOnly, std::vector<int32_t>* posIndex, int* posEnd);

}  // namespace reference
