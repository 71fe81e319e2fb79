#include "kill/KillFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "index/DateStamp.h"
#include "platform/storage/AtomicFile.h"

// How the files are rewritten: a purge or a removal reads the file in pieces and hands each whole
// record to a rule that keeps or drops it, so a file of any length is handled in little memory.
// Nothing is written while every record is kept; at the first record dropped, the bytes before it
// are copied to the replacement, which then takes every later record that is kept. A record
// without its last LF at the end of the file is still a record. A file that keeps nothing is
// deleted, never left empty.

namespace {

constexpr mode_t kKillFileMode = 0644;
constexpr size_t kReadPieceBytes = size_t{1} << 16;
// No record the program writes comes near this; a file holding a longer one is not rewritten.
constexpr size_t kMaxRecordBytes = size_t{1} << 20;
constexpr int kKillRecordLines = 3;

// `text` up to its first CR or LF: whatever comes after cannot be part of one line.
std::string_view FirstLine(std::string_view text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

// Where the record of `lines` LF-ended lines that starts at `start` ends (after its last LF), or
// npos when `text` ends first.
size_t CompleteRecordEnd(std::string_view text, size_t start, int lines) {
  size_t end = start;
  for (int line = 0; line < lines; ++line) {
    size_t lf = text.find('\n', end);
    if (lf == std::string_view::npos) return std::string_view::npos;
    end = lf + 1;
  }
  return end;
}

// A kill record's stamp (its second line) is a date other than 0 before `today`.
bool KillRecordExpired(std::string_view record, long today) {
  size_t offenderEnd = record.find('\n');
  if (offenderEnd == std::string_view::npos) return false;
  std::string stamp(FirstLine(record.substr(offenderEnd + 1)));
  long number = std::strtol(stamp.c_str(), nullptr, 10);
  return number != 0 && number < today;
}

// The record's first line is `offender`, whole; a record without a LF has no offender line.
bool IsKillRecordOf(std::string_view record, std::string_view offender) {
  size_t lf = record.find('\n');
  return lf != std::string_view::npos && record.substr(0, lf) == offender;
}

bool IsFilterLine(std::string_view record, std::string_view expression) {
  if (!record.empty() && record.back() == '\n') record.remove_suffix(1);
  return record == expression;
}

// What has to go before a record of `lines` lines appended to the file at `path` so that it
// starts where a record starts: the LF a last line without one lacks, and for a kill record cut
// short the lines it lacks, a stamp that has already expired ("000001", so that the next purge
// takes the fragment away) and the kill type "0" (Mark As Read). Nothing for a missing or empty
// file, or one of whole records; false when the file cannot be read.
bool RecordLeadIn(const std::string& path, int lines, std::string* leadIn) {
  leadIn->clear();
  int fd = OpenPlainFile(path, O_RDONLY);
  if (fd < 0) return errno == ENOENT;
  std::vector<char> piece(kReadPieceBytes);
  unsigned long long lineFeeds = 0;
  char last = '\n';
  for (;;) {
    ssize_t n = read(fd, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    lineFeeds += static_cast<unsigned long long>(std::count(piece.data(), piece.data() + n, '\n'));
    last = piece[static_cast<size_t>(n) - 1];
  }
  close(fd);
  if (last != '\n') {
    *leadIn += '\n';
    ++lineFeeds;
  }
  const int missing = static_cast<int>((lines - lineFeeds % lines) % lines);
  if (missing == 2) *leadIn += "000001\n";
  if (missing >= 1) *leadIn += "0\n";
  return true;
}

// How a rewrite record by record went.
enum class Rewrite {
  kUnchanged,  // every record was kept: the file was not touched
  kRewritten,  // the file now holds the records kept
  kDeleted,    // no record was kept: the file is gone
  kFailed,     // the file is as it was; `*err` says why
};

// Copies the first `bytes` bytes of `fd` to `writer`.
bool CopyPrefix(int fd, off_t bytes, AtomicFileWriter* writer, std::string* err) {
  std::vector<char> piece(kReadPieceBytes);
  off_t at = 0;
  while (at < bytes) {
    size_t want = static_cast<size_t>(std::min<off_t>(bytes - at, piece.size()));
    ssize_t n = pread(fd, piece.data(), want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *err = n == 0 ? "the file became shorter while it was read" : std::strerror(errno);
      return false;
    }
    if (!writer->Write(std::string_view(piece.data(), static_cast<size_t>(n)))) break;
    at += n;
  }
  return true;
}

// Walks the records of `lines` lines of the file at `path`, drops those `drop` picks and puts
// the file in the state the result names. The replacement is made in `tempPath`, or in a
// temporary file of its own name when `tempPath` is empty.
Rewrite RewriteRecords(const std::string& path, const std::string& tempPath, int lines,
                       const std::function<bool(std::string_view)>& drop, std::string* err) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *err = std::strerror(errno);
    return Rewrite::kFailed;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    *err = "not a plain file";
    return Rewrite::kFailed;
  }
  AtomicFileWriter writer;
  bool keptAny = false;
  bool failed = false;
  // One whole record, `at` bytes into the file.
  auto take = [&](std::string_view record, off_t at) {
    if (!drop(record)) {
      keptAny = true;
      if (writer.IsOpen()) writer.Write(record);
      return;
    }
    if (writer.IsOpen()) return;
    bool opened = tempPath.empty() ? writer.Open(path, kKillFileMode, err)
                                   : writer.OpenWithTemp(path, tempPath, kKillFileMode, err);
    if (!opened || !CopyPrefix(fd, at, &writer, err)) failed = true;
  };

  std::string pending;  // bytes read after the last whole record
  off_t pendingAt = 0;  // where `pending` starts in the file
  std::vector<char> piece(kReadPieceBytes);
  while (!failed) {
    ssize_t n = read(fd, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *err = std::strerror(errno);
      failed = true;
      break;
    }
    if (n == 0) {
      if (!pending.empty()) take(pending, pendingAt);
      break;
    }
    pending.append(piece.data(), static_cast<size_t>(n));
    size_t start = 0;
    for (size_t end;
         !failed && (end = CompleteRecordEnd(pending, start, lines)) != std::string_view::npos;
         start = end) {
      take(std::string_view(pending).substr(start, end - start), pendingAt + start);
    }
    pending.erase(0, start);
    pendingAt += static_cast<off_t>(start);
    if (pending.size() > kMaxRecordBytes) {
      *err = "a record is longer than " + std::to_string(kMaxRecordBytes) + " bytes";
      failed = true;
    }
  }
  close(fd);
  if (failed) {
    writer.Abort();
    return Rewrite::kFailed;
  }
  if (!writer.IsOpen()) return Rewrite::kUnchanged;
  if (!keptAny) {
    writer.Abort();
    if (unlink(path.c_str()) != 0) {
      *err = std::strerror(errno);
      return Rewrite::kFailed;
    }
    return Rewrite::kDeleted;
  }
  return writer.Commit(err) ? Rewrite::kRewritten : Rewrite::kFailed;
}

Removal RemoveFromFile(const std::string& path, const std::string& tempPath,
                       bool (*matches)(std::string_view, std::string_view), int lines,
                       std::string_view entry) {
  std::lock_guard<std::mutex> lock(KillFilesMutex());
  if (access(path.c_str(), F_OK) != 0) return Removal::kNoFile;
  bool found = false;
  auto first = [&](std::string_view record) {
    if (found || !matches(record, entry)) return false;
    found = true;
    return true;
  };
  std::string err;
  switch (RewriteRecords(path, tempPath, lines, first, &err)) {
    case Rewrite::kUnchanged:
      return Removal::kNotInFile;
    case Rewrite::kRewritten:
    case Rewrite::kDeleted:
      return Removal::kRemoved;
    case Rewrite::kFailed:
      break;
  }
  return Removal::kUnreadable;
}

}  // namespace

bool IsKillableOffender(std::string_view offender) {
  return offender.size() >= kOffenderMin && offender.size() <= kOffenderMax &&
         offender.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool IsFilterExpression(std::string_view expression) {
  return !expression.empty() && expression.size() <= kExpressionMax &&
         expression.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::mutex& KillFilesMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<std::string> ReadKillRules(const std::string& path, size_t maxBytes) {
  std::lock_guard<std::mutex> lock(KillFilesMutex());
  std::string text;
  // Never through a link planted at the file's name, never waiting on a pipe there.
  if (ReadDataFile(path, maxBytes, &text) != DataFileRead::kRead) return std::nullopt;
  return text;
}

std::string OneMonthStamp(const std::tm& today) {
  int year = (today.tm_year + 1900) % 100;
  int month = today.tm_mon + 1;
  if (month == 12) {
    month = 1;
    year = year == 99 ? 0 : year + 1;
  } else {
    ++month;
  }
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%02d%02d%02d", year, month, today.tm_mday % 100);
  return stamp;
}

std::string KillRecordText(std::string_view offender, KillDuration duration, KillType type,
                           const std::tm& today) {
  std::string text(FirstLine(offender).substr(0, kOffenderMax));
  text += '\n';
  text += duration == KillDuration::kOneMonth ? OneMonthStamp(today) : "000000";
  text += '\n';
  text += type == KillType::kDontIndex ? "1\n" : "0\n";
  return text;
}

std::optional<KillEntryTexts> AddKillRecord(const std::string& path, std::string_view offender,
                                            KillDuration duration, KillType type,
                                            const std::tm& today, std::string* err) {
  if (!IsKillableOffender(offender)) return std::nullopt;
  const std::string record = KillRecordText(offender, duration, type, today);
  {
    std::lock_guard<std::mutex> lock(KillFilesMutex());
    // Appended after a last record without its LF, or one cut short, the record would be glued
    // onto it and every reader would take it out of step.
    std::string leadIn;
    if (!RecordLeadIn(path, kKillRecordLines, &leadIn) ||
        !AppendToFile(path, leadIn + record, kKillFileMode, err)) {
      return std::nullopt;
    }
  }
  return KillEntryTexts{std::string(offender),
                        duration == KillDuration::kOneMonth ? "    30" : "    --",
                        type == KillType::kDontIndex ? "  Kill" : "  Iggy"};
}

bool AddFilterExpression(const std::string& path, std::string_view expression, std::string* err) {
  if (!IsFilterExpression(expression)) return false;
  std::lock_guard<std::mutex> lock(KillFilesMutex());
  std::string leadIn;
  return RecordLeadIn(path, 1, &leadIn) &&
         AppendToFile(path, leadIn + std::string(expression) + "\n", kKillFileMode, err);
}

Removal RemoveKillRecord(const std::string& path, const std::string& tempPath,
                         std::string_view offender) {
  return RemoveFromFile(path, tempPath, IsKillRecordOf, kKillRecordLines, offender);
}

Removal RemoveFilterExpression(const std::string& path, const std::string& tempPath,
                               std::string_view expression) {
  return RemoveFromFile(path, tempPath, IsFilterLine, 1, expression);
}

KillFilePurge PurgeKillFile(const std::string& path, const std::tm& today) {
  KillFilePurge purge;
  std::lock_guard<std::mutex> lock(KillFilesMutex());
  if (access(path.c_str(), F_OK) != 0) return purge;
  purge.fileFound = true;
  const long stamp = std::strtol(DayStamp(today).c_str(), nullptr, 10);
  auto expired = [&](std::string_view record) {
    if (!KillRecordExpired(record, stamp)) return false;
    ++purge.expired;
    return true;
  };
  if (RewriteRecords(path, "", kKillRecordLines, expired, &purge.error) == Rewrite::kFailed) {
    purge.expired = 0;
    if (purge.error.empty()) purge.error = "it could not be rewritten";
  }
  return purge;
}
