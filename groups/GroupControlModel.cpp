/*
 * Computes what the groups window shows, on plain strings and row numbers. GroupListLines filters
 * the file's lines through IsGroupListLine, and GroupSearch answers with indices into the vector
 * it was built from. WithSubscribed and WithoutRows leave their inputs alone and return a new
 * list.
 */
#include "groups/GroupControlModel.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace {

// Without the cast, a byte such as 0xC3 would be negative where char is signed and fail the
// comparison.
bool IsNameByte(char c) {
  return static_cast<unsigned char>(c) > ' ' && c != 0x7f;
}

}  // namespace

bool IsGroupListLine(std::string_view line) {
  // The size test comes first because line[size - 2] needs it; the shortest line that passes is
  // like "a y".
  if (line.size() < 3 || line.size() > kMaxGroupLineBytes || line[line.size() - 2] != ' ' ||
      !IsNameByte(line.back())) {
    return false;
  }
  std::string_view name = line.substr(0, line.size() - 2);
  return std::all_of(name.begin(), name.end(), IsNameByte);
}

std::vector<std::string> GroupListLines(std::string_view file) {
  std::vector<std::string> lines;
  size_t at = file.find('\n');
  if (at == std::string_view::npos) return lines;
  for (++at; at < file.size();) {
    size_t lf = file.find('\n', at);
    // Drops a trailer without LF. One with LF, "2 Groups listed.", fails IsGroupListLine, as the
    // byte before its last is 'd', not a blank.
    if (lf == std::string_view::npos) break;
    std::string_view line = file.substr(at, lf - at);
    if (IsGroupListLine(line)) lines.emplace_back(line);
    at = lf + 1;
  }
  return lines;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// "Ab y" and "c m" become "ab y\nc m\n" with starts 0 and 5.
GroupSearch::GroupSearch(const std::vector<std::string>& texts) {
  size_t total = 0;
  for (const std::string& text : texts) total += text.size() + 1;
  lowered_.reserve(total);
  starts_.reserve(texts.size());
  for (const std::string& text : texts) {
    starts_.push_back(lowered_.size());
    lowered_ += text;
    lowered_ += '\n';
  }
  for (char& c : lowered_) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

int32_t GroupSearch::Find(std::string_view query, size_t start) const {
  // Also ends a Next pressed on the last row, where start equals the number of texts.
  if (start >= starts_.size() || query.find('\n') != std::string_view::npos) return -1;
  const std::string lowered = LowerAscii(query);
  // A match that runs over a text's LF runs into the next text: go on from there.
  for (size_t from = starts_[start];;) {
    size_t hit = std::string_view(lowered_).find(lowered, from);
    if (hit == std::string_view::npos) return -1;
    // upper_bound finds the first text starting after the hit, so the one before it holds the hit:
    // with starts 0 and 5, a hit at 6 is row 1.
    size_t row = std::upper_bound(starts_.begin(), starts_.end(), hit) - starts_.begin() - 1;
    size_t end = row + 1 < starts_.size() ? starts_[row + 1] - 1 : lowered_.size() - 1;
    if (hit + lowered.size() <= end) return static_cast<int32_t>(row);
    from = hit + 1;
  }
}

std::vector<std::string> WithSubscribed(const std::vector<std::string>& subscribed,
                                        const std::vector<std::string>& chosen) {
  // The views point into both arguments, which outlive the set.
  std::unordered_set<std::string_view> present(subscribed.begin(), subscribed.end());
  std::vector<std::string> added;
  for (const std::string& line : chosen) {
    if (present.insert(line).second) added.push_back(line);
  }
  // Subscribed {old} with chosen {a, old, b, a} gives added {a, b} and the result {b, a, old}.
  std::vector<std::string> result(added.rbegin(), added.rend());
  result.insert(result.end(), subscribed.begin(), subscribed.end());
  return result;
}

std::vector<std::string> WithoutRows(const std::vector<std::string>& texts,
                                     const std::vector<int32_t>& rows) {
  // Marking first keeps the indices valid whatever the order or repeats in rows; out-of-range ones
  // are ignored.
  std::vector<bool> gone(texts.size(), false);
  for (int32_t row : rows) {
    if (row >= 0 && static_cast<size_t>(row) < texts.size()) gone[row] = true;
  }
  std::vector<std::string> kept;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (!gone[i]) kept.push_back(texts[i]);
  }
  return kept;
}
