// One line of an XOVER answer: article number, subject, From, date, Message-ID, references,
// byte count, line count and possibly more, separated by tabs.
#pragma once

#include <string_view>

struct Miniheader;

// The article number at the start of `line` (its leading digits; 0 when there are none).
unsigned long OverviewNumber(std::string_view line);

// The Message-ID field (the fifth) of `line`, as it stands.
std::string_view OverviewMessageID(std::string_view line);

// Fills `out` from `line` (with or without its CR LF): subject, author and date, Message-ID,
// and references when that field begins with "<" (else "0"); the author's address goes to
// `email` (kEmailCapacity bytes). A line that ends early leaves the missing fields empty.
// readFlag is set to 1.
void ParseOverviewLine(std::string_view line, Miniheader* out, char* email);
