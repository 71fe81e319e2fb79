/*
 * Parses the number that opens a server line, with the length rule kept apart from the digit loop.
 */
#include "nntp/StatusLine.h"

#include <cctype>
#include <climits>
#include <cstring>

int LeadingNumber(const char* text) {
  if (text == nullptr) return 0;
  // Bytes above 127 would be negative as plain char, which isspace and isdigit must not be given.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (std::isspace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  // Accumulate as a negative number so that INT_MIN itself is reachable.
  long long value = 0;
  for (; std::isdigit(*p); ++p) {
    value = value * 10 - (*p - '0');
    // Checked after each digit, so value cannot outgrow long long however many digits follow.
    if (value < static_cast<long long>(INT_MIN)) {
      return negative ? INT_MIN : INT_MAX;
    }
  }
  if (negative) return static_cast<int>(value);
  // "2147483648" ends here as INT_MIN, whose negation does not fit an int.
  return value == static_cast<long long>(INT_MIN) ? INT_MAX : static_cast<int>(-value);
}

int StatusCode(const char* line) {
  if (line == nullptr || std::strlen(line) < 3) return kNoStatusCode;
  return LeadingNumber(line);
}
