// The Killfile from the data directory, whatever it holds, as the program purges and edits it on
// a real file: the purge keeps whole records in order and a second purge keeps them all,
// removing a record takes out exactly that record, and a record added for an author always
// decides that author's articles by its kill type.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/KillRecords.h"
#include "fuzz/support/ScratchFiles.h"
#include "index/ArticleRules.h"
#include "kill/KillFile.h"

namespace {

// Days at both ends of what the stamps can say, and one in between.
constexpr int kDays[][3] = {{2000, 1, 1}, {2026, 3, 8}, {2099, 12, 31}};

std::tm Day(int year, int month, int day) {
  std::tm today{};
  today.tm_year = year - 1900;
  today.tm_mon = month - 1;
  today.tm_mday = day;
  return today;
}

const std::string& Dir() { return ScratchDirectory("kill-file"); }
std::string KillPath() { return Dir() + "/" + kKillFileName; }
std::string TempPath() { return Dir() + "/" + kKillTempFileName; }

// The Killfile's bytes, or nothing when the rewrite deleted it.
std::optional<std::string> KillFileNow() {
  struct stat st;
  if (lstat(KillPath().c_str(), &st) != 0) return std::nullopt;
  return ReadWholeFile(KillPath());
}

// The purge of a Killfile holding `text` on the days `first` to `last` of kDays.
void CheckPurge(const std::string& text, size_t first = 0, size_t last = std::size(kDays) - 1) {
  const std::vector<std::string_view> records = SplitRecords(text, kKillLines);
  for (size_t d = first; d <= last; ++d) {
    const std::tm today = Day(kDays[d][0], kDays[d][1], kDays[d][2]);
    WriteWholeFile(KillPath(), text);
    const KillFilePurge purge = PurgeKillFile(KillPath(), today);
    FUZZ_CHECK(purge.fileFound);
    const std::optional<std::string> kept = KillFileNow();
    if (!purge.error.empty() || purge.expired == 0) {
      FUZZ_CHECK(purge.expired == 0 && kept == text);
      continue;
    }
    FUZZ_CHECK(purge.expired > 0 && static_cast<size_t>(purge.expired) <= records.size());
    // A file that keeps nothing is deleted, never left empty.
    FUZZ_CHECK(!kept || !kept->empty());
    const std::vector<std::string_view> left =
        kept ? SplitRecords(*kept, kKillLines) : std::vector<std::string_view>{};
    FUZZ_CHECK(left.size() == records.size() - static_cast<size_t>(purge.expired));
    // What is kept is whole records of the file, in their order.
    size_t next = 0;
    for (std::string_view record : left) {
      while (next < records.size() && records[next] != record) ++next;
      FUZZ_CHECK(next < records.size());
      ++next;
    }
    if (!kept) continue;
    // And it is records the purge keeps again, untouched.
    const KillFilePurge again = PurgeKillFile(KillPath(), today);
    FUZZ_CHECK(again.fileFound && again.error.empty() && again.expired == 0);
    FUZZ_CHECK(KillFileNow() == kept);
  }
}

void CheckRemoval(const std::string& text) {
  // The first line is the first record's offender.
  const std::string_view offender = std::string_view(text).substr(0, text.find('\n'));
  WriteWholeFile(KillPath(), text);
  const Removal removal = RemoveKillRecord(KillPath(), TempPath(), offender);
  const std::optional<std::string> rest = KillFileNow();
  if (text.find('\n') == std::string::npos) {
    FUZZ_CHECK(removal == Removal::kNotInFile && rest == text);
    return;
  }
  FUZZ_CHECK(removal == Removal::kRemoved);
  const std::string left = rest.value_or("");
  FUZZ_CHECK(!rest || !rest->empty());
  FUZZ_CHECK(left.size() < text.size());
  // One record went, from the front: the rest is the text after it.
  FUZZ_CHECK(text.compare(text.size() - left.size(), left.size(), left) == 0);
  const std::string_view removed = std::string_view(text).substr(0, text.size() - left.size());
  FUZZ_CHECK(removed.substr(0, offender.size() + 1) == std::string(offender) + "\n");
  size_t lines = 0;
  for (char c : removed) lines += c == '\n';
  FUZZ_CHECK(lines == 3 || (lines < 3 && left.empty()));
  struct stat st;
  FUZZ_CHECK(lstat(TempPath().c_str(), &st) != 0);
}

// A record added for `offender` after the records of `text` decides by its kill type, when no
// record before it names the address; the file then purges like any other.
void CheckAddedRecord(const std::string& text, std::string_view offender) {
  if (!IsKillableOffender(offender)) return;
  const std::tm today = Day(2026, 12, 31);
  for (KillType type : {KillType::kDontIndex, KillType::kMarkAsRead}) {
    for (KillDuration duration : {KillDuration::kOneMonth, KillDuration::kForever}) {
      const std::string record = KillRecordText(offender, duration, type, today);
      FUZZ_CHECK(record.compare(0, offender.size() + 1, std::string(offender) + "\n") == 0);
      FUZZ_CHECK(record.size() == offender.size() + 10);
      WriteWholeFile(KillPath(), text);
      FUZZ_CHECK(AddKillRecord(KillPath(), offender, duration, type, today).has_value());
      const std::string after = ReadWholeFile(KillPath());
      FUZZ_CHECK(after.size() >= text.size() + record.size());
      FUZZ_CHECK(after.compare(after.size() - record.size(), record.size(), record) == 0);
      const ArticleVerdict want =
          type == KillType::kDontIndex ? ArticleVerdict::kDrop : ArticleVerdict::kRead;
      FUZZ_CHECK(JudgeArticle("subject", offender, record, std::nullopt) == want);
      // What went before the record: the old bytes and what completed their last record.
      if (std::string_view(after).substr(0, after.size() - record.size()).find(offender) ==
          std::string_view::npos) {
        FUZZ_CHECK(JudgeArticle("subject", offender, after, std::nullopt) == want);
      }
      CheckPurge(after, 1, 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckPurge(text);
  CheckRemoval(text);

  // Judging by any address the file holds, or by a piece of it, never reads past its end.
  const std::string_view view(text);
  const std::string_view firstLine = view.substr(0, view.find('\n'));
  for (std::string_view email : {firstLine, firstLine.substr(0, 3), view.substr(size / 2)}) {
    JudgeArticle("subject", email, view, std::nullopt);
  }
  CheckAddedRecord(
      std::string(view.substr(view.find('\n') == std::string_view::npos ? size : view.find('\n') + 1)),
      firstLine);
  unlink(KillPath().c_str());
  return 0;
}
