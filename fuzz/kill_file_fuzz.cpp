// The Killfile from the data directory, whatever it holds: the purge keeps whole records in
// order and a second purge keeps them all, removing a record takes out exactly that record, and
// a record written for an author always decides that author's articles by its kill type.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "index/ArticleRules.h"
#include "kill/KillFile.h"

namespace {

// Days at both ends of what the stamps can say, and one in between.
constexpr long kDays[] = {0, 260308, 991231};

std::tm Day(int year, int month, int day) {
  std::tm today{};
  today.tm_year = year - 1900;
  today.tm_mon = month - 1;
  today.tm_mday = day;
  return today;
}

void CheckPurge(std::string_view text) {
  for (long today : kDays) {
    const KillPurge purge = PurgeKillText(text, today);
    FUZZ_CHECK(purge.expired >= 0 && purge.expired <= purge.records);
    FUZZ_CHECK(purge.kept.size() <= text.size());
    if (purge.expired == 0) FUZZ_CHECK(purge.kept == text);
    // What is kept is records the purge keeps again.
    const KillPurge again = PurgeKillText(purge.kept, today);
    FUZZ_CHECK(again.expired == 0 && again.kept == purge.kept);
    FUZZ_CHECK(again.records == purge.records - purge.expired);
  }
}

void CheckRemoval(std::string_view text) {
  // The first line is the first record's offender.
  const std::string_view offender = text.substr(0, text.find('\n'));
  std::optional<std::string> rest = WithoutKillRecord(text, offender);
  if (text.find('\n') == std::string_view::npos) {
    FUZZ_CHECK(!rest);
    return;
  }
  FUZZ_CHECK(rest && rest->size() < text.size());
  // One record went, from the front: the rest is the text after it.
  FUZZ_CHECK(text.substr(text.size() - rest->size()) == *rest);
  const std::string_view removed = text.substr(0, text.size() - rest->size());
  FUZZ_CHECK(removed.substr(0, offender.size() + 1) == std::string(offender) + "\n");
  size_t lines = 0;
  for (char c : removed) lines += c == '\n';
  FUZZ_CHECK(lines == 3 || (lines < 3 && rest->empty()));
}

// A record written for `offender` decides by its kill type, alone or after the records of `text`
// that do not name the address.
void CheckWrittenRecord(std::string_view text, std::string_view offender) {
  if (offender.size() < kOffenderMin || offender.size() > kOffenderMax ||
      offender.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    return;
  }
  const std::tm today = Day(2026, 12, 31);
  for (KillType type : {KillType::kDontIndex, KillType::kMarkAsRead}) {
    for (KillDuration duration : {KillDuration::kOneMonth, KillDuration::kForever}) {
      std::string record = KillRecordText(offender, duration, type, today);
      FUZZ_CHECK(record.compare(0, offender.size() + 1, std::string(offender) + "\n") == 0);
      FUZZ_CHECK(record.size() == offender.size() + 10);
      const ArticleVerdict want =
          type == KillType::kDontIndex ? ArticleVerdict::kDrop : ArticleVerdict::kRead;
      FUZZ_CHECK(JudgeArticle("subject", offender, record, std::nullopt) == want);
      std::string before(text);
      if (!before.empty() && before.back() != '\n') before += '\n';
      if (before.find(offender) == std::string::npos) {
        FUZZ_CHECK(JudgeArticle("subject", offender, before + record, std::nullopt) == want);
      }
      CheckPurge(before + record);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckPurge(text);
  CheckRemoval(text);

  // Judging by any address the file holds, or by a piece of it, never reads past its end.
  const std::string_view firstLine = text.substr(0, text.find('\n'));
  for (std::string_view email : {firstLine, firstLine.substr(0, 3), text.substr(size / 2)}) {
    JudgeArticle("subject", email, text, std::nullopt);
  }
  CheckWrittenRecord(
      text.substr(text.find('\n') == std::string_view::npos ? size : text.find('\n') + 1),
      firstLine);
  return 0;
}
