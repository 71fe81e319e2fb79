#include "kill/KillFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "index/DateStamp.h"
#include "platform/storage/AtomicFile.h"

namespace {

constexpr size_t kMaxKillFileBytes = size_t{64} << 20;
constexpr mode_t kKillFileMode = 0644;

// `text` up to its first CR or LF: whatever comes after cannot be part of one line.
std::string_view FirstLine(std::string_view text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

bool AppendToFile(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kKillFileMode);
  if (fd < 0) return false;
  ssize_t wrote = write(fd, bytes.data(), bytes.size());
  if (wrote >= 0 && static_cast<size_t>(wrote) != bytes.size()) {
    // Half a record would break every record after it: take it back.
    off_t end = lseek(fd, 0, SEEK_END);
    if (end >= wrote && ftruncate(fd, end - wrote) != 0) {
      // Nothing more can be done.
    }
  }
  close(fd);
  return wrote >= 0 && static_cast<size_t>(wrote) == bytes.size();
}

// Writes `bytes` to `tempPath` and renames it over `path`.
bool ReplaceThroughTemp(const std::string& path, const std::string& tempPath,
                        const std::string& bytes) {
  int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kKillFileMode);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  bool ok = done == bytes.size() && fsync(fd) == 0;
  close(fd);
  if (ok) ok = rename(tempPath.c_str(), path.c_str()) == 0;
  if (!ok) unlink(tempPath.c_str());
  return ok;
}

Removal RemoveFromFile(const std::string& path, const std::string& tempPath,
                       std::optional<std::string> (*without)(std::string_view, std::string_view),
                       std::string_view entry) {
  if (access(path.c_str(), F_OK) != 0) return Removal::kNoFile;
  std::string text;
  if (!ReadFileLimited(path, kMaxKillFileBytes, &text)) return Removal::kUnreadable;
  std::optional<std::string> rest = without(text, entry);
  if (!rest) return Removal::kNotInFile;
  // The file never stays behind empty.
  if (rest->empty()) return unlink(path.c_str()) == 0 ? Removal::kRemoved : Removal::kUnreadable;
  return ReplaceThroughTemp(path, tempPath, *rest) ? Removal::kRemoved : Removal::kUnreadable;
}

}  // namespace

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
                                            const std::tm& today) {
  std::string_view line = FirstLine(offender).substr(0, kOffenderMax);
  if (line.size() < kOffenderMin) return std::nullopt;
  if (!AppendToFile(path, KillRecordText(line, duration, type, today))) return std::nullopt;
  return KillEntryTexts{std::string(line),
                        duration == KillDuration::kOneMonth ? "    30" : "    --",
                        type == KillType::kDontIndex ? "  Kill" : "  Iggy"};
}

bool AddFilterExpression(const std::string& path, std::string_view expression) {
  if (expression.empty() || expression.size() > kExpressionMax ||
      expression.find_first_of("\r\n") != std::string_view::npos) {
    return false;
  }
  return AppendToFile(path, std::string(expression) + "\n");
}

std::optional<std::string> WithoutKillRecord(std::string_view text, std::string_view offender) {
  size_t start = 0;
  while (start < text.size()) {
    size_t lineEnd = text.find('\n', start);
    if (lineEnd == std::string_view::npos) break;
    // The record's end: after its stamp line and its kill type line.
    size_t end = lineEnd;
    for (int line = 0; line < 2 && end != std::string_view::npos; ++line) {
      end = text.find('\n', end + 1);
    }
    end = end == std::string_view::npos ? text.size() : end + 1;
    if (text.substr(start, lineEnd - start) == offender) {
      std::string rest(text.substr(0, start));
      rest += text.substr(end);
      return rest;
    }
    start = end;
  }
  return std::nullopt;
}

std::optional<std::string> WithoutFilterLine(std::string_view text, std::string_view expression) {
  size_t start = 0;
  while (start < text.size()) {
    size_t lineEnd = text.find('\n', start);
    size_t end = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
    if (text.substr(start, end - start - (lineEnd == std::string_view::npos ? 0 : 1)) ==
        expression) {
      std::string rest(text.substr(0, start));
      rest += text.substr(end);
      return rest;
    }
    start = end;
  }
  return std::nullopt;
}

Removal RemoveKillRecord(const std::string& path, const std::string& tempPath,
                         std::string_view offender) {
  return RemoveFromFile(path, tempPath, WithoutKillRecord, offender);
}

Removal RemoveFilterExpression(const std::string& path, const std::string& tempPath,
                               std::string_view expression) {
  return RemoveFromFile(path, tempPath, WithoutFilterLine, expression);
}

KillPurge PurgeKillText(std::string_view text, long today) {
  KillPurge purge;
  size_t start = 0;
  while (start < text.size()) {
    // offender, stamp, kill type: three lines
    size_t offenderEnd = text.find('\n', start);
    size_t stampStart = offenderEnd == std::string_view::npos ? text.size() : offenderEnd + 1;
    size_t stampEnd = text.find('\n', stampStart);
    size_t typeStart = stampEnd == std::string_view::npos ? text.size() : stampEnd + 1;
    size_t typeEnd = text.find('\n', typeStart);
    size_t end = typeEnd == std::string_view::npos ? text.size() : typeEnd + 1;
    ++purge.records;
    std::string stamp(text.substr(stampStart, std::min(stampEnd, text.size()) - stampStart));
    long number = std::strtol(stamp.c_str(), nullptr, 10);
    if (number != 0 && number < today) {
      ++purge.expired;
    } else {
      purge.kept += text.substr(start, end - start);
    }
    start = end;
  }
  return purge;
}

std::optional<int> PurgeKillFile(const std::string& path, const std::tm& today) {
  if (access(path.c_str(), F_OK) != 0) return std::nullopt;
  std::string text;
  if (!ReadFileLimited(path, kMaxKillFileBytes, &text)) return std::nullopt;
  KillPurge purge = PurgeKillText(text, std::strtol(DayStamp(today).c_str(), nullptr, 10));
  if (purge.expired == 0) return 0;
  if (purge.kept.empty()) {
    unlink(path.c_str());
  } else {
    std::string err;
    WriteFileAtomically(path, purge.kept, kKillFileMode, &err);
  }
  return purge.expired;
}
