// "NewsGroups" as the groups control window reads it, whatever it holds: every line it takes is
// a group line within 255 bytes, every group line of the file after its stamp line is taken (a
// bad line before it never ends the list), and a search finds only rows that hold the query.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "groups/GroupControlModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = GroupListLines(file);
  size_t expected = 0;
  size_t at = file.find('\n');
  while (at != std::string_view::npos) {
    size_t lf = file.find('\n', at + 1);
    if (lf == std::string_view::npos) break;
    expected += IsGroupListLine(file.substr(at + 1, lf - at - 1)) ? 1 : 0;
    at = lf;
  }
  FUZZ_CHECK(lines.size() == expected);
  for (const std::string& line : lines) {
    FUZZ_CHECK(IsGroupListLine(line) && line.size() <= kMaxGroupLineBytes);
  }
  if (lines.empty()) return 0;
  GroupSearch search(lines);
  const std::string query = LowerAscii(lines.back().substr(0, 3));
  const int32_t found = search.Find(query, 0);
  FUZZ_CHECK(found >= 0 && found < static_cast<int32_t>(lines.size()));
  FUZZ_CHECK(LowerAscii(lines[found]).find(query) != std::string::npos);
  for (int32_t i = 0; i < found; ++i) FUZZ_CHECK(LowerAscii(lines[i]).find(query) == std::string::npos);
  return 0;
}
