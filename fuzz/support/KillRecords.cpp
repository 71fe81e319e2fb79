/*
 * Cuts text into records by counting LFs and reads lines out of one record; the views returned
 * point into the caller's text, which must outlive them.
 */
#include "fuzz/support/KillRecords.h"

#include <cstdlib>

// `lines` must be at least 1: with 0, `end` would stay at `start` and the loop would not finish.
std::vector<std::string_view> SplitRecords(std::string_view text, int lines) {
  std::vector<std::string_view> records;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    for (int line = 0; line < lines && end < text.size(); ++line) {
      const size_t lf = text.find('\n', end);
      end = lf == std::string_view::npos ? text.size() : lf + 1;
    }
    records.push_back(text.substr(start, end - start));
    start = end;
  }
  return records;
}

std::optional<std::string_view> OffenderLine(std::string_view record) {
  const size_t lf = record.find('\n');
  if (lf == std::string_view::npos) return std::nullopt;
  return record.substr(0, lf);
}

bool ExpiresBefore(std::string_view record, long today) {
  const size_t lf = record.find('\n');
  if (lf == std::string_view::npos) return false;
  std::string_view stamp = record.substr(lf + 1);
  // Without this cut, strtol would skip an empty line's LF and read the next line's number.
  stamp = stamp.substr(0, stamp.find_first_of("\r\n"));
  const long number = std::strtol(std::string(stamp).c_str(), nullptr, 10);
  return number != 0 && number < today;
}
