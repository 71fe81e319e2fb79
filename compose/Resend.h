// Getting an unsent NewArticle ready to be sent again: its Newsgroups line is checked and its
// Message-ID line replaced by a fresh one.
#pragma once

#include <string>
#include <string_view>

enum class ResendCheck {
  kNoNewsgroups,   // no header line starts with "Newsgroups:"
  kTooManyGroups,  // that line has more than five commas
  kNoMessageID,    // no header line starts with "Message-ID:"
  kNoLineEnd,      // the Message-ID line has no LF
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

// The value of the Subject and From lines of an outgoing article's headers (for the sent
// index); empty when missing.
std::string OutgoingHeaderValue(std::string_view article, std::string_view name);
