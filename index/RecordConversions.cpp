// The main window's side of the group file records: the date stamp, and turning the server's
// answers to HEAD and XOVER into records (index/ServerRecords.h does the reading).
#include <cstdio>
#include <string>

#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "app/StatusLines.h"
#include "index/DateStamp.h"
#include "index/Miniheader.h"
#include "index/ServerRecords.h"

char* OrvikWin::GetTimeDate(bool back) {
  const LocalClock& clock = Session().clock ? *Session().clock : SystemLocalClock();
  std::string stamp = FormatDateStamp(clock.Now(), back);
  std::snprintf(DateStamp, sizeof DateStamp, "%s", stamp.c_str());
  return DateStamp;
}

bool OrvikWin::Header2mini(Miniheader* out, long article, char* email) {
  NewsConnection::Exchange exchange(News);
  HeadResult result =
      ReadHeadRecord(Session().Server(), static_cast<unsigned long>(article), out, email);
  if (result == HeadResult::kBroken) {
    // The header lines stopped in the middle: what is still to come would be taken for the
    // answer to the next command.
    StatusPanel->NSStat(kStatusReply, "Lost Connection!");
    DropConnection();
  }
  return result != HeadResult::kFilled;
}

OverviewResult OrvikWin::INNHeader2mini(Miniheader* out, char* email, OverviewAnswer* response) {
  NewsConnection::Exchange exchange(News);
  return ReadOverviewAnswer(exchange, out, email, response);
}

bool OrvikWin::INNHeader2miniPart2(Miniheader* out, char* email, const OverviewAnswer& response,
                                   unsigned long article) {
  return !OverviewRecordOf(response, article, out, email);
}
