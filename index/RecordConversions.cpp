// The main window's side of the group file records: the date stamp, and turning the server's
// answers to HEAD and XOVER into records. Everything is read through ConnectionReader, so a
// whole answer is taken from the connection and nothing of it is left for the next command.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "index/DateStamp.h"
#include "index/HeadLines.h"
#include "index/Miniheader.h"
#include "index/OverviewAnswer.h"
#include "index/OverviewLine.h"
#include "index/RecordLimits.h"
#include "nntp/StatusLine.h"

char* OrvikWin::GetTimeDate(bool back) {
  const LocalClock& clock = TimeSource ? *TimeSource : SystemLocalClock();
  std::string stamp = FormatDateStamp(clock.Now(), back);
  std::snprintf(DateStamp, sizeof DateStamp, "%s", stamp.c_str());
  return DateStamp;
}

void OrvikWin::DropConnection() {
  std::lock_guard<std::recursive_mutex> exchange(ConnectionLock);
  if (Socket != -1) close(Socket);
  Socket = -1;
  ConnectionReader.Attach(-1);
}

bool OrvikWin::Header2mini(Miniheader* out, long article, char* email) {
  std::lock_guard<std::recursive_mutex> exchange(ConnectionLock);
  email[0] = '\0';
  ResetMiniheader(out);
  char command[32];
  std::snprintf(command, sizeof command, "HEAD %lu", static_cast<unsigned long>(article));
  if (!NCommand(command) || LastResponse != 221) return true;
  MessageIDFromHeadStatus(ResponseLine, out);
  std::string block;
  ReadStatus status = ConnectionReader.ReadBlock(&block, kMaxHeadAnswerBytes);
  if (status != ReadStatus::kComplete && status != ReadStatus::kTooLarge) {
    // The header lines stopped in the middle: what is still to come would be taken for the
    // answer to the next command.
    StatusPanel->NSStat(1, "Lost Connection!");
    DropConnection();
    return true;
  }
  ParseHeadLines(block, out, email);
  return false;
}

int OrvikWin::INNHeader2mini(Miniheader* out, char* email, OverviewAnswer* response) {
  std::lock_guard<std::recursive_mutex> exchange(ConnectionLock);
  email[0] = '\0';
  response->Clear();
  char status[LineReader::kLineBufferSize];
  ReadStatus read = ReadStatus::kComplete;
  ConnectionReader.ReadLine(status, sizeof status, &read);
  if (read != ReadStatus::kComplete) return kOverviewBroken;
  if (std::strncmp(status, "224", 3) != 0) return kOverviewFailed;
  read = ConnectionReader.ReadBlock(&response->Text(), kMaxOverviewAnswerBytes);
  if (read == ReadStatus::kTooLarge) {
    // Skipped through its end line by the reader: the connection is still in step.
    response->Clear();
    return kOverviewFailed;
  }
  if (read != ReadStatus::kComplete) {
    response->Clear();
    return kOverviewBroken;
  }
  response->Index();
  if (response->Empty()) return kOverviewEmpty;
  ParseOverviewLine(response->FirstLine(), out, email);
  return kOverviewParsed;
}

bool OrvikWin::INNHeader2miniPart2(Miniheader* out, char* email, const OverviewAnswer& response,
                                   unsigned long article) {
  email[0] = '\0';
  std::optional<std::string_view> line = response.LineOf(article);
  if (!line) return true;
  ParseOverviewLine(*line, out, email);
  return false;
}
