/*
 * Both functions cut views out of a server answer and copy the pieces into the caller's
 * Miniheader, neither touching a field the other sets. The header lines are walked once, and only
 * References is followed onto its folded lines.
 */
#include "index/HeadLines.h"

#include <cstring>

#include "index/FromHeader.h"
#include "index/Miniheader.h"
#include "reader/HeaderField.h"

namespace {

// The value of a header line from byte `from` on, up to its first CR.
std::string_view ValueFrom(std::string_view line, size_t from) {
  // substr throws when its start lies past the end, as with a bare "From:" ending the block.
  if (from >= line.size()) return {};
  std::string_view value = line.substr(from);
  return value.substr(0, value.find('\r'));
}

}  // namespace

void MessageIDFromHeadStatus(std::string_view statusLine, Miniheader* out) {
  statusLine = statusLine.substr(0, statusLine.find_first_of("\r\n"));
  std::string_view rest = statusLine;
  // "221 7 <a@x> head" becomes "<a@x> head"; with fewer than two blanks nothing is left.
  for (int word = 0; word < 2; ++word) {
    size_t blank = rest.find(' ');
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  }
  CopyField(out->messageID, rest.substr(0, rest.find(' ')));
}

void ParseHeadLines(std::string_view block, Miniheader* out, char* email) {
  email[0] = '\0';
  out->readFlag = 1;
  std::strcpy(out->references, "0");
  int captured = 0;
  bool inReferences = false;
  size_t start = 0;
  while (start < block.size() && captured < 4) {
    size_t end = block.find("\r\n", start);
    size_t next = end == std::string_view::npos ? block.size() : end + 2;
    std::string_view line = block.substr(start, next - start);
    // Advanced before the cut below, so the tail of an overlong line is never read as a line.
    start = next;
    if (line.size() > kHeadLineMax) line = line.substr(0, kHeadLineMax);

    if (StartsWithHeaderName(line, "From:")) {
      SplitFromInto(ValueFrom(line, 6), out->author, sizeof out->author, email, kEmailCapacity);
      ++captured;
      inReferences = false;
    } else if (StartsWithHeaderName(line, "Subject: ")) {
      CopyField(out->subject, ValueFrom(line, 9));
      ++captured;
      inReferences = false;
    } else if (StartsWithHeaderName(line, "References: ")) {
      CopyField(out->references, ValueFrom(line, 12));
      inReferences = true;
    } else if (StartsWithHeaderName(line, "Date: ")) {
      CopyField(out->date, ValueFrom(line, 6));
      ++captured;
      inReferences = false;
    } else if (inReferences) {
      // After "<a@x>", a line " <b@x>" makes "<a@x><b@x>"; one without "<" adds nothing but keeps
      // the field open.
      if (!line.empty() && (line.front() == '<' || line.front() == ' ')) {
        size_t open = line.find('<');
        if (open != std::string_view::npos) {
          AppendField(out->references, sizeof out->references, ValueFrom(line, open));
        }
      } else {
        inReferences = false;
        // References counts only once another line ends it, so its folded lines are still read
        // when it comes fourth.
        ++captured;
      }
    }
  }
}
