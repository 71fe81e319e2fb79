// The answer to LIST or NEWGROUPS (its lines as read, CR LF kept, the "." line left out): every
// line the answer holds becomes at most one group line "NAME S" without a CR, NUL or a blank in
// its name, the count says how many lines there are, and the lines added to a group list file
// keep it a list whose trailer counts them.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "groups/GroupList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view answer(reinterpret_cast<const char*>(data), size);

  unsigned count = 12345;
  const std::string lines = GroupLinesFromAnswer(answer, &count);
  size_t answerLines = 0;
  for (size_t at = 0; at < answer.size(); ++answerLines) {
    size_t end = answer.find("\r\n", at);
    at = end == std::string_view::npos ? answer.size() : end + 2;
  }
  FUZZ_CHECK(count <= answerLines);
  FUZZ_CHECK(lines.empty() == (count == 0));
  FUZZ_CHECK(lines.empty() || lines.back() == '\n');
  // One group per line, "NAME S", a name without blanks: the list files count lines.
  size_t groupLines = 0;
  for (size_t at = 0; at < lines.size(); ++groupLines) {
    const size_t lf = lines.find('\n', at);
    FUZZ_CHECK(lf != std::string::npos);
    const std::string_view line = std::string_view(lines).substr(at, lf - at);
    FUZZ_CHECK(line.size() >= 3 && line[line.size() - 2] == ' ');
    FUZZ_CHECK(line.substr(0, line.size() - 2).find_first_of(std::string_view(" \r\0", 3)) ==
               std::string_view::npos);
    FUZZ_CHECK(line.back() != '\r' && line.back() != '\0');
    at = lf + 1;
  }
  FUZZ_CHECK(groupLines == count);

  // Every line on its own gives a group line of the form "NAME S\n", or nothing.
  for (size_t at = 0; at < answer.size();) {
    size_t end = answer.find("\r\n", at);
    std::string_view line = answer.substr(at, end == std::string_view::npos ? end : end - at);
    at = end == std::string_view::npos ? answer.size() : end + 2;
    if (std::optional<std::string> groupLine = GroupLineFromServerLine(line)) {
      FUZZ_CHECK(groupLine->size() >= 3 && groupLine->back() == '\n');
      FUZZ_CHECK((*groupLine)[groupLine->size() - 3] == ' ');
      FUZZ_CHECK(lines.find(*groupLine) != std::string::npos);
    }
  }

  // The group list written after a LIST, then the NEWGROUPS lines merged into it.
  const std::string stamp = "260308 120000";
  const std::string list = stamp + "\n" + lines + GroupsListedText(count);
  FUZZ_CHECK(GroupListCount(list) == count);
  // Merged into a list that holds them already, they are not listed twice.
  std::optional<std::string> merged = MergeGroupLists(list, lines, count, stamp);
  FUZZ_CHECK(merged);
  FUZZ_CHECK(GroupListCount(*merged) <= count);
  FUZZ_CHECK(merged->compare(0, stamp.size() + 1 + lines.size(), stamp + "\n" + lines) == 0);
  return 0;
}
