// Reading the server's answers to HEAD and XOVER into records. Everything is read through the
// connection's one reader inside an exchange, so a whole answer is taken from the connection and
// nothing of it is left for the next command.
#pragma once

#include "nntp/NewsConnection.h"

class OverviewAnswer;
struct Miniheader;

// How reading one XOVER answer ended.
enum class OverviewResult {
  kParsed,  // the first overview line is in the record
  kFailed,  // the answer was not 224, or too large (the connection is still in step)
  kEmpty,   // 224 without overview lines
  kBroken,  // the connection broke in the middle of the answer: nothing more can be read from it
};

// Reads one XOVER answer (its status line and its lines) into `answer` and parses its first
// overview line into `out` and `email` (kEmailCapacity bytes, the author's address).
OverviewResult ReadOverviewAnswer(NewsConnection::Exchange& exchange, Miniheader* out,
                                  char* email, OverviewAnswer* answer);

// Parses the overview line of `article` from `answer`; false when the answer has none.
bool OverviewRecordOf(const OverviewAnswer& answer, unsigned long article, Miniheader* out,
                      char* email);

// How asking for one article's headers ended.
enum class HeadResult {
  kFilled,   // the record and `email` are filled
  kMissing,  // the server did not answer 221
  kBroken,   // the header lines stopped in the middle; the caller gives the connection up
};

// Sends "HEAD n" and reads the answer into `out` and `email`.
HeadResult ReadHeadRecord(NewsSession& session, unsigned long article, Miniheader* out,
                          char* email);
