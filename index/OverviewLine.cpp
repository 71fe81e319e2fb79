/*
 * Splits tab-separated overview lines by shortening a view of the remaining text one field at a
 * time, copying only when a record is filled. A returned Message-ID points into the caller's line
 * and lives no longer than its buffer.
 */
#include "index/OverviewLine.h"

#include <cstring>

#include "index/FromHeader.h"
#include "index/Miniheader.h"

namespace {

// The text up to the next tab (or the end), and `rest` moved past that tab.
std::string_view NextField(std::string_view* rest) {
  size_t tab = rest->find('\t');
  // Without a tab this takes all that remains, and later calls yield empty fields.
  std::string_view field = rest->substr(0, tab);
  *rest = tab == std::string_view::npos ? std::string_view() : rest->substr(tab + 1);
  return field;
}

}  // namespace

unsigned long OverviewNumber(std::string_view line) {
  unsigned long number = 0;
  for (char c : line) {
    if (c < '0' || c > '9') break;
    unsigned long digit = static_cast<unsigned long>(c - '0');
    // Tested before multiplying: with a limit of 255, 25 then 6 clamps, since 25 > 249 / 10.
    if (number > (~0UL - digit) / 10) return ~0UL;  // clamped, never wraps
    number = number * 10 + digit;
  }
  return number;
}

std::string_view OverviewMessageID(std::string_view line) {
  if (size_t end = line.find("\r\n"); end != std::string_view::npos) line = line.substr(0, end);
  std::string_view rest = line;
  for (int i = 0; i < 4; ++i) NextField(&rest);
  return NextField(&rest);
}

void ParseOverviewLine(std::string_view line, Miniheader* out, char* email) {
  if (size_t end = line.find("\r\n"); end != std::string_view::npos) line = line.substr(0, end);
  email[0] = '\0';
  out->readFlag = 1;
  std::string_view rest = line;
  NextField(&rest);  // the article number
  // Each call consumes one field, so these statements must keep the column order.
  CopyField(out->subject, NextField(&rest));
  SplitFromInto(NextField(&rest), out->author, sizeof out->author, email, kEmailCapacity);
  CopyField(out->date, NextField(&rest));
  CopyField(out->messageID, NextField(&rest));
  std::string_view references = NextField(&rest);
  // A line that ends before this field also gets "0".
  if (!references.empty() && references.front() == '<') {
    CopyField(out->references, references);
  } else {
    std::strcpy(out->references, "0");
  }
}
