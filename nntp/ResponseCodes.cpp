// The text the status panel shows for a status code. Two kinds of reply mean the conversation
// is out of step, and looking them up puts it right first: a line without a status number (a
// left-over data line) is skipped for the line after it, and a stray 224 re-makes the
// connection.
#include "app/OrvikWin.h"
#include "nntp/ResponseText.h"
#include "nntp/StatusLine.h"

namespace {

// Data lines skipped in search of a status line before the conversation counts as lost.
constexpr int kMaxSkippedLines = 10000;

}  // namespace

const char* OrvikWin::NTTP_resp(int code) {
  NewsConnection::Exchange exchange(News);
  for (int skipped = 0;; ++skipped) {
    switch (ActionForCode(code)) {
      case ResponseAction::kReadNextLine:
        if (skipped < kMaxSkippedLines && NLineReturn() > 2) {
          code = LeadingNumber(ResponseLine);
          LastResponse = code;
          continue;
        }
        // Inside a reconnection the connection being made is what went quiet; re-making it
        // from here would only start over.
        if (News.Reconnecting()) return ResponseText(kNoStatusCode, General, sizeof General);
        ReIntConnect();
        return kReconnectedAfterNoStatus;
      case ResponseAction::kReconnect:
        if (News.Reconnecting()) return ResponseText(code, General, sizeof General);
        ReIntConnect();
        return kReconnectedAfter224;
      case ResponseAction::kLookUp:
        return ResponseText(code, General, sizeof General);
    }
  }
}
