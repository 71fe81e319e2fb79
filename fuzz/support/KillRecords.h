// The Killfile and the Filterfile read the plain way, for the harnesses that check the program's
// rewrite of them on a real file: plain loops over the text, nothing of the program's kill code.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Kill records are three lines, filter records one.
inline constexpr int kKillLines = 3;
inline constexpr int kFilterLines = 1;

// The records of `text`, each of `lines` lines up to and with its last LF, in order; what is left
// at the end of the text (a record cut short, or a last line without its LF) is a record too.
std::vector<std::string_view> SplitRecords(std::string_view text, int lines);

// The first line of a kill record, when it has a LF to end it.
std::optional<std::string_view> OffenderLine(std::string_view record);

// Whether a purge on the day `today` (YYMMDD as a number) takes the kill record out: its second
// line, read as a number up to its end, is not 0 and is below `today`.
bool ExpiresBefore(std::string_view record, long today);

// `text` without its first record of `lines` lines that `matches`, or nothing when none does.
template <typename Matches>
std::optional<std::string> WithoutFirstRecord(std::string_view text, int lines, Matches matches) {
  std::string rest;
  bool found = false;
  for (std::string_view record : SplitRecords(text, lines)) {
    if (!found && matches(record)) {
      found = true;
    } else {
      rest += record;
    }
  }
  if (!found) return std::nullopt;
  return rest;
}
