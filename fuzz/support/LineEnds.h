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

// `text` with every line that begins with `word` made to begin otherwise (the word's last letter
// in capitals), so that a decoder given the text never takes such a line for what `word` starts:
// the one-decoder harnesses hand DecodeBinary a text in which only their own encoding begins.
inline std::string WithoutLinesBeginning(std::string_view text, std::string_view word) {
  std::string out(text);
  for (size_t pos = 0; pos < out.size();) {
    if (std::string_view(out).substr(pos).starts_with(word)) {
      char& last = out[pos + word.size() - 1];
      if (last >= 'a' && last <= 'z') last = static_cast<char>(last - 'a' + 'A');
    }
    const size_t lf = out.find('\n', pos);
    if (lf == std::string::npos) break;
    pos = lf + 1;
  }
  return out;
}
