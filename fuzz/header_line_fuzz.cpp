// Folding a header line that the user typed: what goes out unfolds to the value as it was, no
// line is longer than a header line may be, and a line of encoded words is folded to 76 where
// its blanks allow. A value is refused only when a stretch without a blank to fold at leaves no
// way.
// The first byte chooses encoded words and the line end; the rest is the value, without the
// CR and LF bytes that the callers refuse before.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "compose/NewArticle.h"
#include "fuzz/support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool encoded = (data[0] & 1) != 0;
  const std::string lineEnd = (data[0] & 2) != 0 ? "\n" : "\r\n";
  std::string value;
  for (size_t i = 1; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c != '\r' && c != '\n') value += c;
  }
  const std::string name = "Subject: ";
  std::string out = "before";
  const bool fits = AddHeaderLine(&out, name, value, lineEnd, encoded);
  const std::string line = name + value;
  if (!fits) {
    FUZZ_CHECK(out == "before");
    // Only a stretch longer than a header line between two blanks where it could be folded
    // (a blank with text of the value before it on its line, and text after it somewhere) is
    // a reason to refuse.
    size_t stretchStart = 0, longest = 0;
    bool text = false;
    const size_t lastText = line.find_last_not_of(" \t");
    for (size_t p = 0; p < line.size(); ++p) {
      const bool blank = line[p] == ' ' || line[p] == '\t';
      if (blank && text && p > stretchStart && p < lastText) {
        longest = std::max(longest, p - stretchStart);
        stretchStart = p;
        text = false;
      } else if (!blank && p >= name.size()) {
        text = true;
      }
    }
    longest = std::max(longest, line.size() - stretchStart);
    FUZZ_CHECK(longest > kMaxHeaderLine);
    return 0;
  }
  FUZZ_CHECK(out.compare(0, 6, "before") == 0);
  const std::string folded = out.substr(6);
  FUZZ_CHECK(folded.size() >= lineEnd.size() &&
             folded.compare(folded.size() - lineEnd.size(), lineEnd.size(), lineEnd) == 0);
  std::string unfolded;
  size_t pos = 0;
  bool first = true;
  while (pos < folded.size()) {
    const size_t end = folded.find(lineEnd, pos);
    FUZZ_CHECK(end != std::string::npos);
    const std::string_view piece(folded.data() + pos, end - pos);
    FUZZ_CHECK(piece.size() <= kMaxHeaderLine);
    // A continued line begins with the blank it was folded before, and is never blanks only.
    if (!first) {
      FUZZ_CHECK(piece.front() == ' ' || piece.front() == '\t');
      FUZZ_CHECK(piece.find_first_not_of(" \t") != std::string_view::npos);
    }
    unfolded.append(piece);
    first = false;
    pos = end + lineEnd.size();
  }
  FUZZ_CHECK(unfolded == line);
  if (!encoded && line.size() <= kMaxHeaderLine) FUZZ_CHECK(folded == line + lineEnd);
  if (encoded && line.size() <= 76) FUZZ_CHECK(folded == line + lineEnd);
  return 0;
}
