/*
 * Turns the answer into flags: each line is cut into words, and its first word is compared with
 * the known labels. The words are views into the caller's text, which therefore has to stay alive
 * only until the call returns.
 */
#include "nntp/Capabilities.h"

#include <vector>

namespace {

// Folds ASCII letters only, so the result does not depend on the locale.
bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The words of one line, split at blanks and tabs.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Trailing blanks leave start at the line's end, and no empty word is stored.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

}  // namespace

ServerCapabilities ParseCapabilities(std::string_view lines) {
  ServerCapabilities found;
  while (!lines.empty()) {
    size_t end = lines.find('\n');
    std::string_view line = lines.substr(0, end);
    // Without a final LF, end is npos: substr has already taken the whole remainder, and the empty
    // view ends the loop.
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> words = Words(line);
    if (words.empty()) continue;
    if (SameNoCase(words[0], "STARTTLS")) {
      found.starttls = true;
    } else if (SameNoCase(words[0], "MODE-READER")) {
      found.modeReader = true;
    } else if (SameNoCase(words[0], "COMPRESS")) {
      for (size_t i = 1; i < words.size(); ++i) {
        if (SameNoCase(words[i], "DEFLATE")) found.compressDeflate = true;
      }
    }
  }
  return found;
}
