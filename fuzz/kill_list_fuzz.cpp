// The Killfile and the Filterfile as the kill control window lists them, whatever they hold:
// every row is one line of the file, the rows come in file order, the days text is "    --" or
// a number, and a listed record is one the removal finds in the file (tried for the first, the
// middle and the last row).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ScratchFiles.h"
#include "kill/KillFile.h"
#include "kill/KillList.h"

namespace {

constexpr long kDays[] = {0, 260115, 260228, 991231};

void CheckDays(const std::string& days) {
  FUZZ_CHECK(days.compare(0, 4, "    ") == 0);
  const std::string number = days.substr(4);
  if (number == "--") return;
  FUZZ_CHECK(!number.empty());
  char* end = nullptr;
  std::strtol(number.c_str(), &end, 10);
  FUZZ_CHECK(*end == '\0');
}

// The kill control's removal of the row `row` from a Killfile holding `text`.
void CheckRemovable(std::string_view text, const KillListEntry& row) {
  const std::string& dir = ScratchDirectory("kill-list");
  const std::string path = dir + "/" + kKillFileName;
  WriteWholeFile(path, text);
  FUZZ_CHECK(RemoveKillRecord(path, dir + "/" + kKillTempFileName, row.offender) ==
             Removal::kRemoved);
  unlink(path.c_str());
}

void CheckKillList(std::string_view text) {
  for (long today : kDays) {
    size_t searchFrom = 0;
    const std::vector<KillListEntry> rows = ReadKillList(text, today);
    for (const KillListEntry& row : rows) {
      FUZZ_CHECK(row.offender.find('\n') == std::string::npos);
      FUZZ_CHECK(row.type == "  Kill" || row.type == "  Iggy");
      CheckDays(row.days);
      // Each row is a line of the file, after the one before it.
      const size_t at = text.find(row.offender + "\n", searchFrom);
      FUZZ_CHECK(at != std::string_view::npos);
      searchFrom = at + row.offender.size() + 1;
    }
    if (today == kDays[0] && !rows.empty()) {
      for (size_t i : {size_t{0}, rows.size() / 2, rows.size() - 1}) CheckRemovable(text, rows[i]);
    }
  }
}

void CheckFilterList(std::string_view text) {
  std::string joined;
  for (const std::string& row : ReadFilterList(text)) {
    FUZZ_CHECK(!row.empty() && row.find('\n') == std::string::npos);
    joined += row;
    joined += '\n';
  }
  // Nothing but the empty lines is left out.
  std::string lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    if (end > at) {
      lines += text.substr(at, end - at);
      lines += '\n';
    }
    at = end + 1;
  }
  FUZZ_CHECK(joined == lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckKillList(text);
  CheckFilterList(text);
  return 0;
}
