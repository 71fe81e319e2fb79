#include "spell/Lexicon.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/storage/AtomicFile.h"

// How a check works: one pass over the lexicon image, line by line. In a normal check an equal
// line ends the pass at once; every other line is scored and kept in five slots in order of
// score, an earlier line staying ahead of a later one of the same score. Nothing is copied until
// a line earns a slot.

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

struct Slot {
  std::string_view text;
  unsigned score = 0;
};

}  // namespace

std::optional<TextWord> NextWord(std::string_view text, size_t* scan) {
  size_t at = *scan;
  while (at < text.size() && !IsLetter(text[at])) {
    if (text[at] == '>' && (at == 0 || text[at - 1] == '\n')) {
      const size_t lf = text.find('\n', at);
      at = lf == std::string_view::npos ? text.size() : lf;
      continue;
    }
    ++at;
  }
  if (at >= text.size()) {
    *scan = text.size();
    return std::nullopt;
  }
  size_t end = at;
  while (end < text.size() && (IsLetter(text[end]) || text[end] == '\'')) ++end;
  *scan = end;
  if (text[end - 1] == '\'') --end;
  return TextWord{at, end};
}

unsigned SuggestionScore(std::string_view word, std::string_view entry) {
  const size_t m = word.size(), n = entry.size();
  if (m == 0 || n == 0) return 0;
  // Characters past the end of either side match nothing.
  auto w = [&](size_t k) { return k < m ? Lower(word[k]) : '\0'; };
  auto e = [&](size_t k) { return k < n ? entry[k] : '\0'; };
  auto same = [](char a, char b) { return a != '\0' && a == b; };
  unsigned score = Upper(word[0]) == entry[0] ? 250 : 0;
  if (Lower(word[m - 1]) == entry[n - 1]) score += 40;
  if (m == n) score += 40;
  const size_t top = m == n ? n - 1 : (m > n ? n : m - 1);
  for (size_t k = top; k >= 1; --k) {
    if (same(w(k), e(k))) score += 20;
    if (same(w(k), e(k + 1)) && same(w(k + 1), e(k))) score += 8;
  }
  return score;
}

WordCheck CheckWord(std::string_view lexicon, std::string_view word, bool lookup) {
  WordCheck check;
  Slot slots[kSuggestionSlots];
  for (size_t at = 0, lf; (lf = lexicon.find('\n', at)) != std::string_view::npos; at = lf + 1) {
    std::string_view entry = lexicon.substr(at, lf - at);
    if (!entry.empty() && entry.back() == '\r') entry.remove_suffix(1);
    if (entry.empty() || entry.size() > kSpellWordMax) continue;
    unsigned score;
    if (EqualIgnoringAsciiCase(entry, word)) {
      if (!lookup) {
        check.known = true;
        return check;
      }
      score = kExactLookupScore;
    } else {
      score = SuggestionScore(word, entry);
    }
    if (score == 0 || score <= slots[kSuggestionSlots - 1].score) continue;
    size_t slot = 0;
    while (slots[slot].score >= score) ++slot;
    for (size_t i = kSuggestionSlots - 1; i > slot; --i) slots[i] = slots[i - 1];
    slots[slot] = {entry, score};
  }
  const bool upper = !word.empty() && word[0] >= 'A' && word[0] <= 'Z';
  for (const Slot& slot : slots) {
    if (slot.score > 0) check.suggestions.push_back(WithFirstLetter(slot.text, upper));
  }
  return check;
}

std::string WithFirstLetter(std::string_view text, bool upper) {
  std::string result(text);
  if (!result.empty()) result[0] = upper ? Upper(result[0]) : Lower(result[0]);
  return result;
}

std::optional<std::string> LexiconAddition(std::string_view word, std::optional<char> lastByte) {
  if (word.empty() || word.size() > kSpellWordMax ||
      word.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    return std::nullopt;
  }
  std::string bytes;
  if (lastByte && *lastByte != '\n') bytes += '\n';
  bytes += WithFirstLetter(word, true);
  bytes += '\n';
  return bytes;
}

bool AddToLexicon(const std::string& path, std::string_view word, std::string* err) {
  // The program never makes a lexicon: only an existing plain file is added to.
  const int fd = OpenPlainFile(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat info;
  std::optional<char> last;
  char byte;
  const bool sized = fstat(fd, &info) == 0;
  if (sized && info.st_size > 0 && pread(fd, &byte, 1, info.st_size - 1) == 1) last = byte;
  close(fd);
  if (!sized) return false;
  std::optional<std::string> bytes = LexiconAddition(word, last);
  return bytes && AppendToFile(path, *bytes, 0644, err);
}
