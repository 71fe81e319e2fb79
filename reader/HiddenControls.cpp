#include "reader/HiddenControls.h"

#include <cstdint>
#include <cstdio>

namespace {

bool IsBidiControl(uint32_t c) {
  return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0x200e ||
         c == 0x200f;
}

bool IsControl(uint32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

// The character that begins at `text[at]` and its length in bytes; a byte that begins no
// well-formed sequence is itself, with its value above any character's.
uint32_t CharacterAt(std::string_view text, size_t at, size_t* length) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char first = byte(0);
  *length = 1;
  if (first < 0x80) return first;
  size_t count = first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : first >= 0xc2 ? 2 : 0;
  if (count == 0 || first > 0xf4 || text.size() - at < count) return 0x110000 + first;
  uint32_t c = first & (0x3f >> (count - 1));
  for (size_t i = 1; i < count; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0x110000 + first;
    c = (c << 6) | (byte(i) & 0x3f);
  }
  // Overlong forms and surrogates are no characters.
  if ((count == 3 && (c < 0x800 || (c >= 0xd800 && c <= 0xdfff))) ||
      (count == 4 && (c < 0x10000 || c > 0x10ffff))) {
    return 0x110000 + first;
  }
  *length = count;
  return c;
}

// Whether `text` holds a character that `hidden` picks out. Only a byte below blank, DEL, or the
// first byte of a C1 control (0xC2) or of a bidirectional control (0xE2) can begin one, so the
// characters are decoded only from the first such byte on.
template <typename Hidden>
bool Holds(std::string_view text, Hidden hidden) {
  size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte != 0x7f && byte != 0xc2 && byte != 0xe2) {
      ++at;
      continue;
    }
    size_t length = 0;
    if (hidden(CharacterAt(text, at, &length))) return true;
    at += length;
  }
  return false;
}

}  // namespace

std::string VisibleText(std::string text) {
  auto hidden = [](uint32_t c) {
    return IsBidiControl(c) || (IsControl(c) && c != '\t' && c != '\n');
  };
  // Most text has none: it is handed back as it is, without a copy.
  if (!Holds(text, hidden)) return text;
  std::string shown;
  shown.reserve(text.size() + 64);
  for (size_t at = 0, length = 0; at < text.size(); at += length) {
    const uint32_t c = CharacterAt(text, at, &length);
    if (IsBidiControl(c)) {
      char written[16];
      std::snprintf(written, sizeof written, "<U+%04X>", static_cast<unsigned>(c));
      shown += written;
    } else if (!hidden(c)) {
      shown.append(text, at, length);
    }
  }
  return shown;
}

std::string WithoutHiddenControls(std::string_view name) {
  std::string kept;
  kept.reserve(name.size());
  for (size_t at = 0, length = 0; at < name.size(); at += length) {
    const uint32_t c = CharacterAt(name, at, &length);
    if (!IsBidiControl(c) && !IsControl(c)) kept.append(name.substr(at, length));
  }
  return kept;
}
