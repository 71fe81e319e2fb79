// The lexicon and the text being checked, whatever they hold: the input's first line is a word
// (or a text), the rest a lexicon. Words found in a text lie inside it, in order, and start with
// a letter; a check knows a word exactly when a whole line equals it ignoring ASCII case, lists
// at most five suggestions that are lines of the lexicon, and a word added is known afterwards.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "spell/Lexicon.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The lines the checker reads: LF-ended, without a CR before the LF, not empty, not too long.
bool HasLine(std::string_view lexicon, std::string_view word, bool ignoreCase) {
  for (size_t at = 0, lf; (lf = lexicon.find('\n', at)) != std::string_view::npos; at = lf + 1) {
    std::string_view line = lexicon.substr(at, lf - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.size() > kSpellWordMax || line.size() != word.size()) continue;
    bool same = true;
    for (size_t i = 0; i < line.size() && same; ++i) {
      same = ignoreCase ? Lower(line[i]) == Lower(word[i])
                        : (i == 0 ? Lower(line[0]) == Lower(word[0]) : line[i] == word[i]);
    }
    if (same) return true;
  }
  return false;
}

void CheckWords(std::string_view text) {
  size_t scan = 0, last = 0;
  for (int guard = 0; guard <= static_cast<int>(text.size()); ++guard) {
    std::optional<TextWord> word = NextWord(text, &scan);
    if (!word) {
      FUZZ_CHECK(scan == text.size());
      return;
    }
    FUZZ_CHECK(word->start >= last && word->start < word->end && word->end <= scan);
    FUZZ_CHECK(scan <= text.size() && IsLetter(text[word->start]));
    for (size_t i = word->start; i < word->end; ++i) {
      FUZZ_CHECK(IsLetter(text[i]) || text[i] == '\'');
    }
    last = scan;
  }
  FUZZ_CHECK(false);  // every call moves on or ends
}

void CheckLookup(std::string_view lexicon, std::string_view word) {
  if (word.empty()) return;
  const WordCheck check = CheckWord(lexicon, word, false);
  FUZZ_CHECK(check.known == HasLine(lexicon, word, true));
  if (check.known) FUZZ_CHECK(check.suggestions.empty());
  FUZZ_CHECK(check.suggestions.size() <= kSuggestionSlots);
  for (const std::string& suggestion : check.suggestions) {
    FUZZ_CHECK(HasLine(lexicon, suggestion, false));
  }
  const WordCheck lookup = CheckWord(lexicon, word, true);
  if (check.known) FUZZ_CHECK(!lookup.suggestions.empty());
  // Added to the lexicon, the word is known.
  std::optional<char> lastByte;
  if (!lexicon.empty()) lastByte = lexicon.back();
  if (std::optional<std::string> addition = LexiconAddition(word, lastByte)) {
    FUZZ_CHECK(CheckWord(std::string(lexicon) + *addition, word, false).known);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t lf = input.find('\n');
  const std::string_view first = input.substr(0, lf);
  const std::string_view lexicon = lf == std::string_view::npos ? "" : input.substr(lf + 1);
  CheckWords(input);
  CheckLookup(lexicon, first);
  size_t scan = 0;
  if (std::optional<TextWord> word = NextWord(first, &scan)) {
    CheckLookup(lexicon, first.substr(word->start, word->end - word->start));
  }
  return 0;
}
