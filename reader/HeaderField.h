// Looking up one header of an article: in the stored header lines (every CR a blank, the reader's
// article file and the kept archive), in an outgoing article or a sent copy (CR LF lines), or in a
// HEAD answer. The reader, a follow-up, an e-mail answer, a resend and the archives all find their
// headers here, so that a name matches the same lines everywhere.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct HeaderField {
  // The offset of the field's first line in the header lines; npos when no line has the name.
  size_t start = std::string_view::npos;
  // From after the name and one blank to the end of the first line, its LF not included.
  std::string_view line;
  // The same through the continuation lines that follow (those beginning with a blank or a tab),
  // the last LF not included.
  std::string_view folded;
  // Whether an LF ends the first line, and the last one (false when the text ends first).
  bool lineEnded = false;
  bool foldedEnded = false;

  bool Found() const { return start != std::string_view::npos; }
};

// Whether `line` begins with the header name `name` ("From:"), letters of either case.
bool StartsWithHeaderName(std::string_view line, std::string_view name);

// The first header of `headers` called `name` (given with its colon, "From:"), matched at the
// start of a line without regard to case.
HeaderField FindHeaderField(std::string_view headers, std::string_view name);

// A folded value as one line: every LF, with the CR before it, is taken out, so that a
// continuation line keeps the blank it begins with (and a stored one the blank of its CR).
std::string UnfoldHeaderValue(std::string_view folded);
