#include "threads/ThreadRowDrawing.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "app/OrvikWin.h"

namespace thread_rows {

std::unique_ptr<char[]> CopyText(std::string_view text) {
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

void ReportSelectedRow(OrvikWin* owner, const char* index) {
  if (owner == nullptr || index == nullptr) return;
  const char* p = index;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  long long value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)) && value <= INT_MAX; ++p) {
    value = value * 10 + (*p - '0');
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  // SelectedRow is atomic: the row may be drawn in another window's thread (the archive views
  // use these rows too), and the main window's lock is not taken from there.
  owner->SelectedRow = static_cast<int>(value);
}

}  // namespace thread_rows
