// The lexicon and the check against it. The lexicon is the user's word list, one word per line,
// each with its first letter upper case and the rest lower case. A word of a text is a run that
// starts with an ASCII letter and goes on over letters and apostrophes; lines that begin with
// ">" (quotes) are not checked. A word not in the lexicon gets up to five suggestions, ranked by
// how many letters they share with it in place or swapped with a neighbour.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kLexiconFileName[] = "lexicon";
// Words and lexicon lines are at most this long; a longer word of the text is passed over, a
// longer lexicon line is never matched or suggested.
inline constexpr size_t kSpellWordMax = 511;
inline constexpr size_t kSuggestionSlots = 5;
// The score of the looked-up word itself when the lexicon has it.
inline constexpr unsigned kExactLookupScore = 65535;

// A word of the text: [start, end) in the text, without a trailing apostrophe.
struct TextWord {
  size_t start = 0;
  size_t end = 0;
};

// The next word of `text` from `*scan` on, skipping quoted lines (a line whose first character
// is ">", the text's first line too); `*scan` moves past the word and its apostrophes. Nothing
// at the end of the text.
std::optional<TextWord> NextWord(std::string_view text, size_t* scan);

// How well the lexicon line `entry` suits as a replacement for `word`; 0 for no likeness.
unsigned SuggestionScore(std::string_view word, std::string_view entry);

// What one look-up of a word in the lexicon found.
struct WordCheck {
  bool known = false;                    // the lexicon holds the word (ignoring ASCII case)
  std::vector<std::string> suggestions;  // up to five, best first, first letter in the word's case
};

// Looks `word` up in the lexicon image `lexicon`. A normal check stops at the word when the
// lexicon holds it (known, no suggestions); a lookup lists the word itself first instead. Only
// lines ended by LF are read; a CR before the LF is no part of the line.
WordCheck CheckWord(std::string_view lexicon, std::string_view word, bool lookup);

// `text` with its first byte upper-cased (`upper`) or lower-cased, when that byte is an ASCII
// letter; any other text, UTF-8 included, is left as it is.
std::string WithFirstLetter(std::string_view text, bool upper);

// The bytes that add `word` to a lexicon whose current content ends with `lastByte` (none for an
// empty file): the word with its first letter upper case and a LF, after a LF of its own when the
// last line had none. Nothing for a word that is empty, too long, or holds CR, LF or NUL.
std::optional<std::string> LexiconAddition(std::string_view word, std::optional<char> lastByte);

// Appends `word` to the lexicon file at `path`, which must exist as a plain file (never through
// a link); false when nothing was written, with the reason in `*err` (when err is not null) when
// the write itself failed.
bool AddToLexicon(const std::string& path, std::string_view word, std::string* err = nullptr);
