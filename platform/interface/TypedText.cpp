/*
 * Tells typed characters from control keys and steps through UTF-8 text by whole characters,
 * working on byte offsets.
 */
#include "platform/interface/TypedText.h"

#include <algorithm>

bool IsPrintableCharacter(const char* bytes, int32_t numBytes) {
  if (bytes == nullptr || numBytes <= 0) return false;
  if (numBytes > 1) return true;
  const unsigned char c = static_cast<unsigned char>(bytes[0]);
  return c >= 0x20 && c != 0x7f;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int32_t PreviousCharacter(const std::string& text, int32_t offset) {
  if (offset <= 0) return 0;
  // An offset past the end is first pulled back to it. In "a\xC3\xA9" from 3, the search starts at
  // byte 2, a continuation byte, and stops at 1.
  offset = std::min<int32_t>(offset, static_cast<int32_t>(text.size())) - 1;
  while (offset > 0 && IsContinuationByte(text[static_cast<size_t>(offset)])) --offset;
  return offset;
}

int32_t NextCharacter(const std::string& text, int32_t offset) {
  const int32_t length = static_cast<int32_t>(text.size());
  if (offset >= length) return length;
  offset = std::max(offset, 0) + 1;
  while (offset < length && IsContinuationByte(text[static_cast<size_t>(offset)])) ++offset;
  return offset;
}
