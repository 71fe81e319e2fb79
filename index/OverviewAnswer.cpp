#include "index/OverviewAnswer.h"

#include <algorithm>

#include "index/OverviewLine.h"

namespace {

// Whether the number field of `line` (the text before its first tab) is a plain decimal number
// as "%lu" writes it, followed by a tab.
bool HasCanonicalNumber(std::string_view line, unsigned long number) {
  size_t tab = line.find('\t');
  if (tab == std::string_view::npos || tab == 0) return false;
  if (line[0] == '0' && tab > 1) return false;
  for (size_t i = 0; i < tab; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  return tab <= 19 && number != ~0UL;  // no real article number comes near 2^64
}

}  // namespace

void OverviewAnswer::Clear() {
  text_.clear();
  lines_.clear();
  byNumber_.clear();
}

void OverviewAnswer::Index() {
  lines_.clear();
  byNumber_.clear();
  size_t start = 0;
  while (start < text_.size()) {
    size_t end = text_.find("\r\n", start);
    size_t next = end == std::string::npos ? text_.size() : end + 2;
    if (end == std::string::npos) end = text_.size();
    lines_.push_back(Line{start, static_cast<uint32_t>(end - start)});
    start = next;
  }
  byNumber_.reserve(lines_.size());
  bool sorted = true;
  for (uint32_t i = 0; i < lines_.size(); ++i) {
    std::string_view line = View(lines_[i]);
    unsigned long number = OverviewNumber(line);
    if (!HasCanonicalNumber(line, number)) continue;
    if (!byNumber_.empty() && byNumber_.back().number > number) sorted = false;
    byNumber_.push_back(Numbered{number, i});
  }
  // Servers answer in ascending order; anything else is sorted, equal numbers keeping the order
  // of the answer so that the first line of a number is the one found.
  if (!sorted) {
    std::stable_sort(byNumber_.begin(), byNumber_.end(),
                     [](const Numbered& a, const Numbered& b) { return a.number < b.number; });
  }
}

std::string_view OverviewAnswer::FirstLine() const {
  return lines_.empty() ? std::string_view() : View(lines_.front());
}

std::optional<std::string_view> OverviewAnswer::LineOf(unsigned long article) const {
  auto found = std::lower_bound(
      byNumber_.begin(), byNumber_.end(), article,
      [](const Numbered& entry, unsigned long number) { return entry.number < number; });
  if (found == byNumber_.end() || found->number != article) return std::nullopt;
  return View(lines_[found->line]);
}
