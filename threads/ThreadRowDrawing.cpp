/*
 * Packs a row's strings into one allocation, widens its subject with the list and passes the
 * selected row's record number to the main window. The pixels SubjectColumnGain measures are what
 * SubjectForGain turns into extra characters. The functions share no state, so they can be called
 * in any order.
 */
#include "threads/ThreadRowDrawing.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "platform/interface/View.h"
#include "session/MainView.h"
#include "threads/ThreadBuilder.h"

namespace thread_rows {

std::unique_ptr<char[]> CopyTexts(std::initializer_list<std::string_view> texts, char** copies) {
  size_t total = 0;
  for (std::string_view text : texts) total += text.size() + 1;
  std::unique_ptr<char[]> block(new char[total]);
  char* next = block.get();
  for (std::string_view text : texts) {
    std::memcpy(next, text.data(), text.size());
    next[text.size()] = '\0';
    *copies++ = next;
    next += text.size() + 1;
  }
  // The pointers in `copies` point into this block, so they last only as long as its owner keeps
  // it.
  return block;
}

float SubjectColumnGain(const BView* list) {
  return list == nullptr ? 0 : std::max(0.0f, list->Bounds().Width() - kFirstListWidth);
}

std::string SubjectForGain(std::string_view shown, std::string_view whole, float gain,
                           float characterWidth) {
  if (gain < characterWidth || characterWidth <= 0 || shown == whole) {
    return std::string(shown);
  }
  // Rounds down: a gain of 60 with characters 7 wide gives 8 more. The test above has already
  // ruled out a zero width.
  const size_t more = static_cast<size_t>(gain / characterWidth);
  const size_t keep = Utf8PrefixLength(whole, kShownSubjectLength + more);
  std::string subject(whole.substr(0, keep));
  if (keep < whole.size()) subject += '>';
  return subject;
}

void ReportSelectedRow(MainView* owner, const char* index) {
  if (owner == nullptr || index == nullptr) return;
  const char* p = index;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  long long value = 0;
  // Stopping once past INT_MAX keeps `value` from overflowing however many digits follow;
  // "3000000000" is then clamped to 2147483647.
  for (; std::isdigit(static_cast<unsigned char>(*p)) && value <= INT_MAX; ++p) {
    value = value * 10 + (*p - '0');
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  // The row may be drawn in another window's thread (the archive views use these rows too), and
  // the main window's lock is not taken from there.
  owner->SetSelectedRow(static_cast<int>(value));
}

}  // namespace thread_rows
