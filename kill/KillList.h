// What the kill control window lists: the kill records of the Killfile with the days each has
// left and its kill type, and the expressions of the Filterfile. Both files come from the data
// directory and may hold anything; reading them never reads past their end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One row of the "Kill Filed" list.
struct KillListEntry {
  std::string offender;  // the record's first line, as it stands in the file
  std::string days;      // "    N" with the days left, or "    --" for a record that never expires
  std::string type;      // "  Kill" for kill type "1" ("Don't Index"), "  Iggy" for "0"
};

// The days a record whose stamp reads `expiry` (YYMMDD as a number) has left on `today`: the
// difference when it lies in 0 to 31, else the day of the stamp plus the length of today's month
// (February always 28) less today's day.
long KillDaysLeft(long long expiry, long today);

// The days text for a record's stamp line on `today`.
std::string KillDaysText(std::string_view stampLine, long today);

// The rows for the Killfile `text`: one per record of three lines (the last LF may be missing at
// the end of the file), in file order; a record of fewer lines at the end is not listed.
std::vector<KillListEntry> ReadKillList(std::string_view text, long today);

// The rows for the Filterfile `text`: every line that is not empty, in file order, the last one
// also without its LF.
std::vector<std::string> ReadFilterList(std::string_view text);
