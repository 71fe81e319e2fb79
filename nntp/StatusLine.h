// Reading the status code at the start of a line from the news server.
#pragma once

// The status code that stands for "no usable status line".
inline constexpr int kNoStatusCode = 999;

// The decimal number at the start of `text`, read the way the C library's atoi reads it
// (leading blanks skipped, an optional sign, then digits); 0 when the text does not start with a
// number. Values beyond the range of int are clamped instead of overflowing.
int LeadingNumber(const char* text);

// The status code of a line as received (NUL-terminated, the CR may still be at its end):
// kNoStatusCode for a line shorter than 3 characters, otherwise LeadingNumber of it, so that a
// line not starting with a number (a left-over data line) gives 0.
int StatusCode(const char* line);
