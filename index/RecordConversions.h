// The session's side of the group file records: the date stamp of the session's clock, and the
// server's answers to HEAD and XOVER over the session's connection turned into records
// (index/ServerRecords.h does the reading).
#pragma once

#include <string>

#include "index/ServerRecords.h"

struct Miniheader;
struct ReaderSession;

// The 13-character stamp YYMMDD HHMMSS of the session's local time now, or three days back.
std::string SessionDateStamp(const ReaderSession& session, bool back);
// Fills `out` from the HEAD answer for `article`, and `email` (128 bytes) with the author's
// address. A header that broke off closes the connection and says so on the status panel.
HeadResult ReadSessionHead(ReaderSession& session, unsigned long article, Miniheader* out,
                           char* email);
// Reads one XOVER answer into `response` and parses its first overview line into `out`.
OverviewResult ReadSessionOverview(ReaderSession& session, Miniheader* out, char* email,
                                   OverviewAnswer* response);
