// The thread list and the article list of one thread built the slow, plain way, to check the
// program's builders against: every lookup walks the whole record area line by line, in the order
// the steps of building a list are written down, with its own reading of the records. It uses
// nothing of the program's index or thread code, so that a fault there cannot hide in both; the
// subjects and authors it shows are decoded by the reader's decoder, as the rows show them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace reference {

// A thread-list row: the texts its item shows and whether its record starts the thread.
struct ThreadRow {
  std::string subject;
  std::string count;
  std::string author;
  std::string index;
  bool root = false;
  bool operator==(const ThreadRow&) const = default;
};

// An article-list row: depth marker, "  %s     " subject text, author, "  [%s]" date text, index.
struct ArticleRow {
  std::string marker;
  std::string subject;
  std::string author;
  std::string date;
  std::string index;
  bool operator==(const ArticleRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ThreadRow& row);
std::ostream& operator<<(std::ostream& out, const ArticleRow& row);

struct ThreadListResult {
  std::vector<ThreadRow> rows;
  long long total = 0;
};

// The rows of the thread list over `area` (the group file after its stamp line, `size` bytes,
// followed by "\n" and a NUL), blanking lines of it as the counting lookups do.
ThreadListResult BuildThreadList(char* area, size_t size, bool unreadOnly, bool noCount);

// The record `selectedRow` (from 0) as the selected row's lookup finds it: its thread key (first
// reference, or its Message-ID when it has none) and its Message-ID, each cut to 255 characters.
// False when the area is 11 bytes or smaller, the row is negative or the record is not there.
bool SelectedRecordKeys(const char* area, size_t size, int selectedRow, std::string* threadKey,
                        std::string* messageID);

struct ArticleListResult {
  std::vector<ArticleRow> rows;  // the article rows, then the two warning rows of a cut list
  int articles = 0;
  bool cutShort = false;
};

// The article list of the thread `rootID`, with the record offsets of its rows in `posIndex`
// (grown as needed, the entry after the last row 0) and the last row's index in `posEnd`.
ArticleListResult BuildArticleList(const char* area, size_t size, const std::string& rootID,
                                   bool unreadOnly, std::vector<int32_t>* posIndex, int* posEnd);

}  // namespace reference
