// What the views that take typing share: telling a typed character from a key that moves or
// deletes, and stepping over whole UTF-8 characters.
#pragma once

#include <cstdint>
#include <string>

// Whether a key's bytes are a character that shows (a UTF-8 sequence or a printable ASCII byte).
bool IsPrintableCharacter(const char* bytes, int32_t numBytes);
// The offset of the character before `offset` in UTF-8 text, or 0.
int32_t PreviousCharacter(const std::string& text, int32_t offset);
// The offset of the character after the one at `offset`, or the text's end.
int32_t NextCharacter(const std::string& text, int32_t offset);
// Whether the byte continues a UTF-8 character rather than starting one.
bool IsContinuationByte(char c);
