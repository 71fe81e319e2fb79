// An XOVER answer as the server sends it (CR LF lines, the "." line left out): the answer is
// indexed line by line, every line is found again by its article number when that number is
// written plainly, and every line makes a record that stays six lines in the group file.
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/RecordChecks.h"
#include "index/Miniheader.h"
#include "index/OverviewAnswer.h"
#include "index/OverviewLine.h"

namespace {

// The lines of an answer: split at CR LF, a last line without CR LF counted when not empty.
std::vector<std::string_view> AnswerLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find("\r\n");
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
  }
  return lines;
}

// The number of a line whose number field is decimal digits without a leading zero (or "0"),
// at most 19 of them, followed by a tab; nothing for any other line.
std::optional<unsigned long> PlainNumber(std::string_view line) {
  size_t tab = line.find('\t');
  if (tab == std::string_view::npos || tab == 0 || tab > 19) return std::nullopt;
  if (line[0] == '0' && tab > 1) return std::nullopt;
  unsigned long number = 0;
  for (size_t i = 0; i < tab; ++i) {
    if (line[i] < '0' || line[i] > '9') return std::nullopt;
    number = number * 10 + static_cast<unsigned long>(line[i] - '0');
  }
  return number;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  OverviewAnswer answer;
  answer.Text().assign(input);
  answer.Index();

  const std::vector<std::string_view> lines = AnswerLines(input);
  FUZZ_CHECK(answer.LineCount() == lines.size());
  FUZZ_CHECK(answer.Empty() == lines.empty());
  FUZZ_CHECK(answer.FirstLine() == (lines.empty() ? std::string_view() : lines.front()));

  std::map<unsigned long, std::string_view> firstOfNumber;
  for (std::string_view line : lines) {
    if (std::optional<unsigned long> number = PlainNumber(line)) {
      firstOfNumber.emplace(*number, line);
    }
  }
  for (const auto& [number, line] : firstOfNumber) {
    std::optional<std::string_view> found = answer.LineOf(number);
    FUZZ_CHECK(found && found->data() - answer.Text().data() == line.data() - input.data() &&
               found->size() == line.size());
    // A number no line has plainly is found nowhere.
    if (!firstOfNumber.count(number + 1)) FUZZ_CHECK(!answer.LineOf(number + 1));
  }

  Miniheader* record = new Miniheader;
  char email[kEmailCapacity];
  for (std::string_view line : lines) {
    std::memset(record, 'x', sizeof *record);
    std::memset(email, 'x', sizeof email);
    ParseOverviewLine(line, record, email);
    CheckRecord(*record, email);
    // The references line is "0" or begins with "<": a record the thread list can place.
    std::string_view references = record->references;
    FUZZ_CHECK(references == "0" || (!references.empty() && references.front() == '<'));
    // The Message-ID field as it stands, as a string (up to a NUL), cut to its capacity.
    std::string_view id = OverviewMessageID(line);
    id = id.substr(0, id.find('\0')).substr(0, sizeof record->messageID - 1);
    FUZZ_CHECK(id == record->messageID || id.find_first_of("\r\n") != std::string_view::npos);
  }
  delete record;
  return 0;
}
