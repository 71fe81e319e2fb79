// The text the status panel shows for a status code. Two kinds of reply mean the conversation
// is out of step, and looking them up puts it right first: a line without a status number (a
// left-over data line) is skipped for the line after it, and a stray 224 re-makes the
// connection.
#include "app/Globals.h"
#include "nntp/ResponseText.h"
#include "nntp/ServerSession.h"
#include "nntp/StatusLine.h"

namespace {

// Data lines skipped in search of a status line before the conversation counts as lost.
constexpr int kMaxSkippedLines = 10000;

}  // namespace

const char* ServerSession::NTTP_resp(int code) {
  NewsConnection::Exchange exchange(connection_);
  for (int skipped = 0;; ++skipped) {
    switch (ActionForCode(code)) {
      case ResponseAction::kReadNextLine:
        if (skipped < kMaxSkippedLines && NLineReturn() > 2) {
          code = LeadingNumber(connection_.StatusLine());
          LastResponse = code;
          continue;
        }
        // Inside a reconnection the connection being made is what went quiet; re-making it
        // from here would only start over.
        if (connection_.Reconnecting()) return ResponseText(kNoStatusCode, General, sizeof General);
        ReIntConnect();
        return kReconnectedAfterNoStatus;
      case ResponseAction::kReconnect:
        if (connection_.Reconnecting()) return ResponseText(code, General, sizeof General);
        ReIntConnect();
        return kReconnectedAfter224;
      case ResponseAction::kLookUp:
        return ResponseText(code, General, sizeof General);
    }
  }
}
