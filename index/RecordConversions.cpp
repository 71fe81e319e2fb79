#include "index/RecordConversions.h"

#include "app/StatusLines.h"
#include "index/DateStamp.h"
#include "index/Miniheader.h"
#include "session/ReaderSession.h"

std::string SessionDateStamp(const ReaderSession& session, bool back) {
  const LocalClock& clock = session.clock ? *session.clock : SystemLocalClock();
  return FormatDateStamp(clock.Now(), back);
}

HeadResult ReadSessionHead(ReaderSession& session, unsigned long article, Miniheader* out,
                           char* email) {
  NewsConnection& connection = session.Server().Connection();
  NewsConnection::Exchange exchange(connection);
  const HeadResult result = ReadHeadRecord(session.Server(), article, out, email);
  if (result == HeadResult::kBroken) {
    // The header lines stopped in the middle: what is still to come would be taken for the
    // answer to the next command.
    session.status.Echo(kStatusReply, "Lost Connection!");
    connection.Close();
  }
  return result;
}

OverviewResult ReadSessionOverview(ReaderSession& session, Miniheader* out, char* email,
                                   OverviewAnswer* response) {
  NewsConnection::Exchange exchange(session.Server().Connection());
  return ReadOverviewAnswer(exchange, out, email, response);
}
