// The new groups file "LatestGroups" as the new groups view reads it, whatever it holds: the
// heading is either the dated form with a month name or the raw stamp, and the rows are the
// file's lines after the stamp line, each within 255 bytes and free of LF.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "groups/GroupNewList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const std::string heading = NewGroupsHeading(file);
  FUZZ_CHECK(heading.rfind("New Groups on ", 0) == 0);
  const std::string_view stamp = file.substr(0, file.find('\n'));
  // A dated heading is exactly as long as its parts; anything else repeats the stamp.
  if (heading.size() != 14 + stamp.size()) {
    FUZZ_CHECK(heading.size() <= 14 + 2 + 1 + 9 + 3 + 2 + 1 + 8);
  } else {
    FUZZ_CHECK(heading.compare(14, stamp.size(), stamp) == 0 || stamp.size() == 13);
  }
  size_t lines = 0;
  for (char c : file) lines += c == '\n';
  const auto rows = NewGroupsRows(file);
  FUZZ_CHECK(rows.size() == (lines == 0 ? 0 : lines - 1));
  for (const std::string& row : rows) {
    FUZZ_CHECK(row.size() <= 255);
    FUZZ_CHECK(row.find('\n') == std::string::npos);
  }
  return 0;
}
