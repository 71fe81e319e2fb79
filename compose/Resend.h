// Getting an unsent NewArticle ready to be sent again: the file read (never through a link),
// its Newsgroups line checked and its Message-ID line replaced by a fresh one.
#pragma once

#include <string>
#include <string_view>

enum class UnsentRead {
  kMissing,       // no entry at the name
  kNotPlainFile,  // a link, a pipe, a directory or another kind of file stands there
  kUnreadable,    // a file that could not be read whole (or is larger than the bound)
  kRead,
};

// Reads the unsent article at `path` into `*article`: opened without following a link and
// without waiting on a pipe, and read only when it is a regular file of at most `maxBytes`.
UnsentRead ReadUnsentArticle(const std::string& path, size_t maxBytes, std::string* article);

enum class ResendCheck {
  kNoNewsgroups,   // no header line starts with "Newsgroups:"
  kTooManyGroups,  // that line has more than five commas
  kNoMessageID,    // no header line starts with "Message-ID:"
  kNoLineEnd,      // the Message-ID line has no LF
  kNotWhole,       // the file does not end with its "." line, or a "." line stands before it
  kReady,
};

// The status line shown for a check that failed ("Missing Newsgroups field!", ...).
const char* ResendCheckText(ResendCheck check);

// Checks `article` and, when it can be resent, gives in `*rewritten` the same bytes with its
// Message-ID line replaced by "Message-ID: <newID>\r\n". The headers are the lines before the
// first empty line (the whole file when there is none); names are matched at the start of a
// line without regard to case.
ResendCheck PrepareResend(std::string_view article, std::string_view newMessageID,
                          std::string* rewritten);

// The Message-ID of an unsent article, to ask the server whether it has it already: the value
// of its Message-ID line when that is one well-formed "<left@right>" fit to stand in a command
// (no blank, control byte or second bracket, at most 250 bytes); empty otherwise.
std::string UnsentMessageID(std::string_view article);

// The value of the Subject and From lines of an outgoing article's headers (for the sent
// index); empty when missing.
std::string OutgoingHeaderValue(std::string_view article, std::string_view name);
