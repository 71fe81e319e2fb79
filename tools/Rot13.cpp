/*
 * Shifts each half of the alphabet onto the other in a copy, so 'M' becomes 'Z' and 'N' becomes
 * 'A'.
 */
#include "tools/Rot13.h"

std::string Rot13(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if ((c >= 'A' && c <= 'M') || (c >= 'a' && c <= 'm')) {
      c = static_cast<char>(c + 13);
    } else if ((c >= 'N' && c <= 'Z') || (c >= 'n' && c <= 'z')) {
      c = static_cast<char>(c - 13);
    }
  }
  return out;
}
