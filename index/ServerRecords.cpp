/*
 * Turns the server's XOVER and HEAD answers into a Miniheader and an author address. An XOVER
 * answer is kept whole in an OverviewAnswer: reading it parses the first line, and
 * OverviewRecordOf later parses other articles' lines from that same answer. ReadHeadRecord sends
 * its own command and fills one record from the header lines.
 */
#include "index/ServerRecords.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "index/HeadLines.h"
#include "index/Miniheader.h"
#include "index/OverviewAnswer.h"
#include "index/OverviewLine.h"
#include "index/RecordLimits.h"

OverviewResult ReadOverviewAnswer(NewsConnection::Exchange& exchange, Miniheader* out,
                                  char* email, OverviewAnswer* answer) {
  email[0] = '\0';
  answer->Clear();
  char status[LineReader::kLineBufferSize];
  ReadStatus read = ReadStatus::kComplete;
  exchange.ReadLine(status, sizeof status, &read);
  if (read != ReadStatus::kComplete) return OverviewResult::kBroken;
  // An error status comes alone, so reading a block after it would wait for lines that never come.
  if (std::strncmp(status, "224", 3) != 0) return OverviewResult::kFailed;
  read = exchange.ReadBlock(&answer->Text(), kMaxOverviewAnswerBytes);
  if (read == ReadStatus::kTooLarge) {
    // Skipped through its end line by the reader: the connection is still in step.
    answer->Clear();
    return OverviewResult::kFailed;
  }
  if (read != ReadStatus::kComplete) {
    answer->Clear();
    return OverviewResult::kBroken;
  }
  answer->Index();
  if (answer->Empty()) return OverviewResult::kEmpty;
  ParseOverviewLine(answer->FirstLine(), out, email);
  return OverviewResult::kParsed;
}

bool OverviewRecordOf(const OverviewAnswer& answer, unsigned long article, Miniheader* out,
                      char* email) {
  email[0] = '\0';
  std::optional<std::string_view> line = answer.LineOf(article);
  if (!line) return false;
  ParseOverviewLine(*line, out, email);
  return true;
}

HeadResult ReadHeadRecord(NewsSession& session, unsigned long article, Miniheader* out,
                          char* email) {
  NewsConnection::Exchange exchange(session.Connection());
  email[0] = '\0';
  ResetMiniheader(out);
  // Fits the longest command: 5 characters of "HEAD ", 20 digits of a 64-bit number and the NUL
  // make 26.
  char command[32];
  std::snprintf(command, sizeof command, "HEAD %lu", article);
  if (!session.Command(command) || session.LastStatus() != 221) return HeadResult::kMissing;
  MessageIDFromHeadStatus(session.Connection().StatusLine(), out);
  std::string block;
  ReadStatus status = exchange.ReadBlock(&block, kMaxHeadAnswerBytes);
  // An oversized answer is still parsed from what the block holds, unlike XOVER, where it counts
  // as failed.
  if (status != ReadStatus::kComplete && status != ReadStatus::kTooLarge) {
    return HeadResult::kBroken;
  }
  ParseHeadLines(block, out, email);
  return HeadResult::kFilled;
}
