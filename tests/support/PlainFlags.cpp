/*
 * Walks the area in records of six LF-ended lines, the fifth being the flag; an incomplete record
 * at the end is ignored.
 */
#include "tests/support/PlainFlags.h"

PlainFlags PlainFlagWalk(std::string_view area) {
  PlainFlags plain{0, 0, std::string(area)};
  size_t pos = 0;
  for (;;) {
    size_t starts[6];
    size_t end = pos;
    int line = 0;
    for (; line < 6; ++line) {
      const size_t lf = area.find('\n', end);
      if (lf == std::string_view::npos) break;
      starts[line] = end;
      end = lf + 1;
    }
    if (line < 6) return plain;
    ++plain.records;
    // The next line starts two bytes on only when the flag line is one character and its LF, so
    // "10" does not count.
    if (starts[5] == starts[4] + 2 && area[starts[4]] == '1') {
      ++plain.unread;
      plain.marked[starts[4]] = '0';
    }
    pos = end;
  }
}
