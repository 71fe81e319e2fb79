// The Killfile and the Filterfile. A kill record is three lines: the offender (normally an
// e-mail address), the expiry stamp YYMMDD ("000000" never expires) and the kill type ("1"
// "Don't Index", "0" "Mark As Read"). A filter line is one subject expression. Every line ends
// in LF; there is nothing else in either file.
#pragma once

#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

inline constexpr char kKillFileName[] = "Killfile";
inline constexpr char kFilterFileName[] = "Filterfile";
inline constexpr char kKillTempFileName[] = "Ftemp";

// Offenders of 2 characters or fewer, and longer than 255, are refused.
inline constexpr size_t kOffenderMin = 3;
inline constexpr size_t kOffenderMax = 255;
// Expressions of 1 to 128 characters are taken.
inline constexpr size_t kExpressionMax = 128;

// Whether `offender` can be written as one kill record: 3 to 255 characters, none of them CR,
// LF or NUL.
bool IsKillableOffender(std::string_view offender);
// Whether `expression` can be written as one filter line: 1 to 128 characters, none of them CR,
// LF or NUL.
bool IsFilterExpression(std::string_view expression);

// Held by every change to the Killfile and the Filterfile (adds, removals, the purge) and by
// ReadKillRules, so that a removal or a purge never loses a record added while it copied the
// file, and a reader never sees an append half written.
std::mutex& KillFilesMutex();

// The whole Killfile or Filterfile at `path`, read under KillFilesMutex; nothing when it is
// missing, not a plain file or longer than `maxBytes`.
std::optional<std::string> ReadKillRules(const std::string& path, size_t maxBytes);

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

// Appends a kill record to the Killfile at `path` (created when missing) in one write. Nothing
// for an offender IsKillableOffender refuses, or when the file cannot be written; a symbolic
// link or anything but a plain file at `path` is never written through. A file whose last line
// has no LF gets one first, and a last record cut short is completed first (an expired stamp,
// Mark As Read), so that the new record starts where a record starts. A write that failed
// gives its reason in `*err` (when err is not null).
std::optional<KillEntryTexts> AddKillRecord(const std::string& path, std::string_view offender,
                                            KillDuration duration, KillType type,
                                            const std::tm& today, std::string* err = nullptr);

// Appends an expression to the Filterfile at `path` in one write, after a LF of its own when the
// last line has none; false (nothing written) for one IsFilterExpression refuses, or when the
// file cannot be written (a link at `path` is not written through). A write that failed gives
// its reason in `*err` (when err is not null).
bool AddFilterExpression(const std::string& path, std::string_view expression,
                         std::string* err = nullptr);

// How a removal from a file went; the list entry goes unless the file could not be read.
enum class Removal {
  kRemoved,     // the record was taken out (the file deleted when it was the only one)
  kNotInFile,   // no such record: the file is unchanged
  kNoFile,      // there is no file: nothing happens
  kUnreadable,  // the file could not be read: nothing happens, the list entry stays
};

// Removes the first kill record whose offender line is `offender` (whole, case-sensitive; a
// record cut short at the end of the file counts when its offender line has its LF) from the
// Killfile at `path`, through the
// temporary file `tempPath` renamed over it (a leftover file or link there is removed first).
// The file is read in pieces, so it may be of any length.
Removal RemoveKillRecord(const std::string& path, const std::string& tempPath,
                         std::string_view offender);
// Removes the first line `expression` from the Filterfile at `path`, likewise.
Removal RemoveFilterExpression(const std::string& path, const std::string& tempPath,
                               std::string_view expression);

// How the purge of a Killfile went.
struct KillFilePurge {
  bool fileFound = false;  // false: there is no Killfile, nothing was done
  int expired = 0;         // records taken out (the file deleted when all went)
  std::string error;       // not empty: the file was left as it was, for this reason
};

// Purges the Killfile at `path` as of `today`: the records whose stamp is a date other than 0
// before today go, the others stay in order (a record cut short at the end is kept whole when it
// has not expired). A file of any length is purged in little memory: it is
// rewritten when some records expired, deleted when all did, untouched when none did. A file
// holding a record longer than any the program writes is left alone with an error.
KillFilePurge PurgeKillFile(const std::string& path, const std::tm& today);
