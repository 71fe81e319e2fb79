// The group list files NewsGroups and LatestGroups from the data directory, whatever they hold:
// the trailer's count is read without overflow, and merging new group lines into the file keeps
// its stamp line, every line between stamp and trailer, and a trailer counting what was added.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "groups/GroupList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);

  const std::optional<unsigned> count = GroupListCount(file);
  if (IsValidGroupList(file)) FUZZ_CHECK(count && *count != 0);

  const std::string stamp = "260308 120000";
  const std::string newLines = "alt.new y\ncomp.new m\n";
  std::optional<std::string> merged = MergeGroupLists(file, newLines, 2, stamp);
  FUZZ_CHECK(merged.has_value() == count.has_value());
  if (!merged) return 0;
  FUZZ_CHECK(merged->compare(0, stamp.size() + 1, stamp + "\n") == 0);
  const std::optional<unsigned> mergedCount = GroupListCount(*merged);
  FUZZ_CHECK(mergedCount.has_value());
  // The old lines between the stamp line and the trailer stay as they were, the new ones follow.
  const size_t firstLF = file.find('\n');
  std::string_view body = file;
  if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
  const size_t trailer = body.rfind('\n') == std::string_view::npos ? 0 : body.rfind('\n') + 1;
  const std::string_view oldLines = firstLF != std::string_view::npos && firstLF + 1 <= trailer
                                        ? file.substr(firstLF + 1, trailer - firstLF - 1)
                                        : std::string_view();
  FUZZ_CHECK(merged->compare(stamp.size() + 1, oldLines.size(), oldLines) == 0);
  // The new ones follow, but for a group the old lines list already (by the text before a
  // line's first blank).
  std::string expected;
  unsigned added = 0;
  for (std::string_view line : {std::string_view("alt.new y\n"), std::string_view("comp.new m\n")}) {
    const std::string_view name = line.substr(0, line.find(' '));
    bool listed = false;
    for (std::string_view rest = oldLines; !rest.empty() && !listed;) {
      const size_t end = std::min(rest.find('\n'), rest.size());
      listed = rest.substr(0, end).substr(0, rest.substr(0, end).find(' ')) == name;
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    if (!listed) {
      expected += line;
      ++added;
    }
  }
  FUZZ_CHECK(merged->compare(stamp.size() + 1 + oldLines.size(), expected.size(), expected) == 0);
  FUZZ_CHECK(*mergedCount == *count + added);
  return 0;
}
