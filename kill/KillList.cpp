#include "kill/KillList.h"

#include <cstdlib>

namespace {

// The length of the month that `today` (YYMMDD) falls in, with February always 28 days.
long MonthLength(long today) {
  switch (today / 100 % 100) {
    case 2:
      return 28;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    default:
      return 31;
  }
}

// The leading number of `line` as strtoll reads it (blanks and a sign first), 0 when it has none.
long long LeadingNumber(std::string_view line) {
  // A stamp is a few digits; more cannot change what the list shows beyond the number's range.
  std::string digits(line.substr(0, 40));
  return std::strtoll(digits.c_str(), nullptr, 10);
}

}  // namespace

long KillDaysLeft(long long expiry, long today) {
  // Compared without subtracting, so that a stamp of any size never overflows.
  if (expiry >= today && expiry <= static_cast<long long>(today) + 31) {
    return static_cast<long>(expiry - today);
  }
  return static_cast<long>(expiry % 100) + MonthLength(today) - today % 100;
}

std::string KillDaysText(std::string_view stampLine, long today) {
  const long long expiry = LeadingNumber(stampLine);
  if (expiry == 0) return "    --";
  return "    " + std::to_string(KillDaysLeft(expiry, today));
}

std::vector<KillListEntry> ReadKillList(std::string_view text, long today) {
  std::vector<KillListEntry> rows;
  size_t at = 0;
  while (at < text.size()) {
    const size_t offenderEnd = text.find('\n', at);
    if (offenderEnd == std::string_view::npos) break;
    const size_t stampEnd = text.find('\n', offenderEnd + 1);
    if (stampEnd == std::string_view::npos) break;
    size_t typeEnd = text.find('\n', stampEnd + 1);
    if (typeEnd == std::string_view::npos) typeEnd = text.size();
    if (typeEnd == stampEnd + 1 && typeEnd == text.size()) break;  // no kill type line at all
    const std::string_view stamp = text.substr(offenderEnd + 1, stampEnd - offenderEnd - 1);
    const std::string_view type = text.substr(stampEnd + 1, typeEnd - stampEnd - 1);
    rows.push_back({std::string(text.substr(at, offenderEnd - at)), KillDaysText(stamp, today),
                    LeadingNumber(type) != 0 ? "  Kill" : "  Iggy"});
    at = typeEnd + 1;
  }
  return rows;
}

std::vector<std::string> ReadFilterList(std::string_view text) {
  std::vector<std::string> rows;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    if (end > at) rows.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return rows;
}
