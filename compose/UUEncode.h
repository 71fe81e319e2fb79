// Uuencoding a file for a binary posting: the text appended to the article body ("BBinary").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char kBinaryFileName[] = "BBinary";
// A file is encoded only when size / 48 + 1 is at most this.
inline constexpr int64_t kMaxEncodedLines = 7900;

// Whether a file of `size` bytes may be posted.
bool FitsBinaryPosting(int64_t size);

// The name as it goes on the begin line, and as decoders read it back: control characters and
// DEL become '_', blanks around it are left out (decoders drop them), and a name that is
// nothing but blanks becomes "unnamed", since a begin line without a name decodes nowhere.
std::string BeginLineName(std::string_view name);

// "\nbegin 664 NAME\n", the data lines of 48 bytes (the last one shorter), the zero-count line
// and "end": an LF, a blank, an apostrophe, an LF, "end". A 6-bit value 0 is "`"; the last
// group of a line is padded with blanks.
std::string UUEncode(std::string_view name, std::string_view bytes);
