// Rewriting the line ends of a fuzz input, for the decoders that must read LF, CR LF and the
// stored article's blank before LF alike.
#pragma once

#include <string>
#include <string_view>

// `text` with every LF replaced by `end`.
inline std::string ReplaceLineEnds(std::string_view text, std::string_view end) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += end;
    } else {
      out += c;
    }
  }
  return out;
}
