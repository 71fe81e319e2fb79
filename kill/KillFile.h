// The Killfile and the Filterfile. A kill record is three lines: the offender (normally an
// e-mail address), the expiry stamp YYMMDD ("000000" never expires) and the kill type ("1"
// "Don't Index", "0" "Mark As Read"). A filter line is one subject expression. Every line ends
// in LF; there is nothing else in either file.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

inline constexpr char kKillFileName[] = "Killfile";
inline constexpr char kFilterFileName[] = "Filterfile";
inline constexpr char kKillTempFileName[] = "Ftemp";

// Offenders of 2 characters or fewer are refused; longer than 255 are cut to 255.
inline constexpr size_t kOffenderMin = 3;
inline constexpr size_t kOffenderMax = 255;
// Expressions of 1 to 128 characters are taken.
inline constexpr size_t kExpressionMax = 128;

enum class KillDuration { kOneMonth, kForever };
enum class KillType { kMarkAsRead, kDontIndex };

// The expiry stamp of a "1 Month" record added on `today`: the month after (December gives
// January of the next year, 99 wrapping to 00), the same day, not clamped.
std::string OneMonthStamp(const std::tm& today);

// The three lines of a kill record; the offender is cut to kOffenderMax and any LF in it ends
// it (one offender is one line).
std::string KillRecordText(std::string_view offender, KillDuration duration, KillType type,
                           const std::tm& today);

// What the kill control window shows for a record just added.
struct KillEntryTexts {
  std::string offender;
  std::string days;  // "    30" for "1 Month", "    --" for "Forever"
  std::string type;  // "  Kill" for "Don't Index", "  Iggy" for "Mark As Read"
};

// Appends a kill record to the Killfile at `path` (created when missing). Nothing for an
// offender of 2 characters or fewer, or when the file cannot be written.
std::optional<KillEntryTexts> AddKillRecord(const std::string& path, std::string_view offender,
                                            KillDuration duration, KillType type,
                                            const std::tm& today);

// Appends an expression to the Filterfile at `path`; false (nothing written) for an empty one,
// one longer than 128 characters or holding a LF, or when the file cannot be written.
bool AddFilterExpression(const std::string& path, std::string_view expression);

// `text` without the first kill record whose offender line is `offender` (whole,
// case-sensitive); nothing when there is none.
std::optional<std::string> WithoutKillRecord(std::string_view text, std::string_view offender);
// `text` without the first line that is `expression`; nothing when there is none.
std::optional<std::string> WithoutFilterLine(std::string_view text, std::string_view expression);

// How a removal from a file went; the list entry goes unless the file could not be read.
enum class Removal {
  kRemoved,      // the record was taken out (the file deleted when it was the only one)
  kNotInFile,    // no such record: the file is unchanged
  kNoFile,       // there is no file: nothing happens
  kUnreadable,   // the file could not be read: nothing happens, the list entry stays
};

// Removes the first kill record of `offender` from the Killfile at `path`, through the
// temporary file `tempPath` renamed over it.
Removal RemoveKillRecord(const std::string& path, const std::string& tempPath,
                         std::string_view offender);
// Removes the first line `expression` from the Filterfile at `path`, likewise.
Removal RemoveFilterExpression(const std::string& path, const std::string& tempPath,
                               std::string_view expression);

// The purge of expired records: those with a stamp other than 0 below `today` (YYMMDD as a
// number) go, the others stay in order.
struct KillPurge {
  std::string kept;
  int records = 0;
  int expired = 0;
};
KillPurge PurgeKillText(std::string_view text, long today);

// Purges the Killfile at `path` as of `today`: returns the number of expired records (the file
// is deleted when all expired, rewritten when some did, untouched when none), or nothing when
// there is no file or it cannot be read.
std::optional<int> PurgeKillFile(const std::string& path, const std::tm& today);
