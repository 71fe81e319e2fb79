// The Killfile and the Filterfile as the program rewrites them, on a real file: the start-up
// purge, the removal of a kill record and of a filter expression (each reading the file in
// pieces and renaming a replacement over it) and the add. Whatever the file holds, each leaves
// exactly what a plain reading of the records keeps (the file untouched when nothing goes, gone when
// nothing stays), never a torn file or a temporary file beside it, and an added record always
// starts where a record starts.
//
// Input: one control byte (the day of the purge, whether the file is repeated past the size of
// one piece read, which record's offender is removed), then the file.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/KillRecords.h"
#include "fuzz/support/ScratchFiles.h"
#include "index/DateStamp.h"
#include "kill/KillFile.h"
#include "kill/KillList.h"

namespace {

// Days at both ends of what the stamps can say, and one in between.
constexpr int kDays[][3] = {{2000, 1, 1}, {2026, 3, 8}, {2099, 12, 31}};
// Past the 64 KiB the rewrite reads at a time, so that pieces end inside records.
constexpr size_t kRepeatedBytes = size_t{70} << 10;

std::tm Day(const int (&date)[3]) {
  std::tm today{};
  today.tm_year = date[0] - 1900;
  today.tm_mon = date[1] - 1;
  today.tm_mday = date[2];
  return today;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Nothing but `allowed` (when it is there) in the scratch directory: no temporary file is left.
void CheckNothingElse(const std::string& dir, const char* allowed) {
  DIR* listing = opendir(dir.c_str());
  FUZZ_CHECK(listing != nullptr);
  while (dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    FUZZ_CHECK(name == "." || name == ".." || name == allowed);
  }
  closedir(listing);
}

// The file after a rewrite that should leave `expected` (nothing: the file is gone).
void CheckFile(const std::string& dir, const char* name, const std::optional<std::string>& expected) {
  const std::string path = dir + "/" + name;
  if (!expected) {
    FUZZ_CHECK(!Exists(path));
  } else {
    FUZZ_CHECK(Exists(path) && ReadWholeFile(path) == *expected);
  }
  CheckNothingElse(dir, name);
}

// The offender line of record `n` of `text` (counting whole three-line steps from the start),
// or the first line when there are fewer records.
std::string_view OffenderOf(std::string_view text, unsigned n) {
  size_t at = 0;
  for (unsigned line = 0; line < 3 * n; ++line) {
    const size_t lf = text.find('\n', at);
    if (lf == std::string_view::npos) {
      at = 0;
      break;
    }
    at = lf + 1;
  }
  const size_t lf = text.find('\n', at);
  return text.substr(at, lf == std::string_view::npos ? std::string_view::npos : lf - at);
}

void CheckPurge(const std::string& dir, const std::string& text, const std::tm& today) {
  const std::string path = dir + "/" + kKillFileName;
  WriteWholeFile(path, text);
  const long day = std::stol(DayStamp(today));
  std::string kept;
  int expired = 0;
  for (std::string_view record : SplitRecords(text, kKillLines)) {
    if (ExpiresBefore(record, day)) {
      ++expired;
    } else {
      kept += record;
    }
  }
  const KillFilePurge purge = PurgeKillFile(path, today);
  FUZZ_CHECK(purge.fileFound && purge.error.empty());
  FUZZ_CHECK(purge.expired == expired);
  std::optional<std::string> left = expired == 0 ? text : kept;
  if (left->empty() && expired > 0) left.reset();
  CheckFile(dir, kKillFileName, left);
}

void CheckRemovals(const std::string& dir, const std::string& text, unsigned record) {
  const std::string temp = dir + "/" + kKillTempFileName;
  struct Removed {
    const char* name;
    std::string_view entry;
    std::optional<std::string> rest;
    Removal (*remove)(const std::string&, const std::string&, std::string_view);
  };
  const std::string_view offender = OffenderOf(text, record);
  const std::string_view expression = std::string_view(text).substr(0, text.find('\n'));
  auto killRecordOf = [&](std::string_view record) { return OffenderLine(record) == offender; };
  auto filterLine = [&](std::string_view record) {
    if (!record.empty() && record.back() == '\n') record.remove_suffix(1);
    return record == expression;
  };
  for (const Removed& r :
       {Removed{kKillFileName, offender, WithoutFirstRecord(text, kKillLines, killRecordOf),
                RemoveKillRecord},
        Removed{kFilterFileName, expression, WithoutFirstRecord(text, kFilterLines, filterLine),
                RemoveFilterExpression}}) {
    const std::string path = dir + "/" + r.name;
    WriteWholeFile(path, text);
    const Removal removal = r.remove(path, temp, r.entry);
    FUZZ_CHECK(removal == (r.rest ? Removal::kRemoved : Removal::kNotInFile));
    std::optional<std::string> left = r.rest ? *r.rest : text;
    if (left->empty() && r.rest) left.reset();
    CheckFile(dir, r.name, left);
    unlink(path.c_str());
  }
}

// A record added to the file starts where a record starts: the file is the old bytes, what
// completes their last record, and the record; every reader finds it as the last record.
void CheckAdd(const std::string& dir, const std::string& text, const std::tm& today) {
  const std::string path = dir + "/" + kKillFileName;
  WriteWholeFile(path, text);
  const std::string offender = "added@example.org";
  const std::string record =
      KillRecordText(offender, KillDuration::kForever, KillType::kDontIndex, today);
  FUZZ_CHECK(AddKillRecord(path, offender, KillDuration::kForever, KillType::kDontIndex, today));
  const std::string after = ReadWholeFile(path);
  FUZZ_CHECK(after.size() >= text.size() + record.size());
  FUZZ_CHECK(after.compare(0, text.size(), text) == 0);
  FUZZ_CHECK(after.compare(after.size() - record.size(), record.size(), record) == 0);
  // What went between is a LF and the missing lines of a last record cut short, no more.
  const std::string_view between(after.data() + text.size(),
                                 after.size() - text.size() - record.size());
  FUZZ_CHECK(between.empty() || between == "\n" || between == "0\n" || between == "\n0\n" ||
             between == "000001\n0\n" || between == "\n000001\n0\n");
  size_t lines = 0;
  for (char c : std::string_view(after).substr(0, after.size() - record.size())) lines += c == '\n';
  FUZZ_CHECK(lines % 3 == 0);
  const std::vector<KillListEntry> rows = ReadKillList(after, 260308);
  FUZZ_CHECK(!rows.empty() && rows.back().offender == offender && rows.back().type == "  Kill");
  CheckNothingElse(dir, kKillFileName);
  unlink(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((control & 0x80) != 0 && !text.empty()) {
    const std::string once = text;
    while (text.size() < kRepeatedBytes) text += once;
  }
  const std::string& dir = ScratchDirectory("kill-file-rewrite");
  const std::tm today = Day(kDays[control % 3]);
  CheckPurge(dir, text, today);
  CheckRemovals(dir, text, (control >> 2) & 0x1f);
  CheckAdd(dir, text, today);
  unlink((dir + "/" + kKillFileName).c_str());
  return 0;
}
