// The read flags of a record area found the plain way, line by line over the whole area, for the
// tests and the fuzz harness that check the piecewise flag scanner against it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct PlainFlags {
  uint64_t records = 0;  // whole records
  uint64_t unread = 0;   // of them, those whose flag line is exactly "1"
  std::string marked;    // the area with those flags set to "0"
};

PlainFlags PlainFlagWalk(std::string_view area);
