// Turning the answer to "HEAD n" into a record: the Message-ID from the status line, and the
// subject, From, date and references from the header lines.
#pragma once

#include <string_view>

struct Miniheader;

// Longest header line looked at; the rest of a longer line is left out.
inline constexpr size_t kHeadLineMax = 5999;

// The third blank-separated word of a "221 n <id> ..." status line (CR LF cut off), cut to fit,
// into out->messageID.
void MessageIDFromHeadStatus(std::string_view statusLine, Miniheader* out);

// Fills subject, author, date and references of `out` and the address in `email` from the
// header lines of `block` (each ending in CR LF, the "." line left out). The first four of
// From, Subject, Date and the References field (with its folded lines) are taken; a folded
// References line that begins with a blank adds its text from its first "<", directly without
// a separator; any other line after References ends it. Clears `email`, sets readFlag to 1 and
// references to "0" first.
void ParseHeadLines(std::string_view block, Miniheader* out, char* email);
