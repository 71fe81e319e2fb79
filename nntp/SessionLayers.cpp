#include "nntp/SessionLayers.h"

#include <string>

#include "app/Globals.h"
#include "app/StatusLines.h"
#include "nntp/PlainLogins.h"
#include "nntp/ServerSession.h"
#include "session/DataDirectory.h"

namespace {

// A CAPABILITIES answer is a few dozen short lines; a larger one is no answer we act on.
constexpr size_t kMaxCapabilitiesBytes = 64 * 1024;

// Whether the login may go to the connection's server without TLS, which did not happen
// because `why`: allowed for it before, or the user says so now.
bool PasswordMayGoPlain(ServerSession& session, const std::string& why) {
  NewsConnection& news = session.Connection();
  const std::string host = news.Host();
  const int port = news.Port();
  PlainLoginStore store(session.data.Path(kPlainLoginsFile));
  bool refused = false;
  const PlainLogin known = store.Recall(host, port, &refused);
  if (refused) session.Inform(std::string(kPlainLoginsFile) + " is not a regular file: not read.");
  if (known == PlainLogin::kAllowed) return true;
  const bool tlsBefore = known == PlainLogin::kTlsSeen;
  if (!session.questions.LogInWithoutTls(host, port, why, tlsBefore)) return false;
  std::string error;
  // Once STARTTLS was seen the warning stays; a first yes is for good.
  if (!tlsBefore && !store.Remember(host, port, PlainLogin::kAllowed, &error)) {
    session.Inform(NotWrittenText(kPlainLoginsFile, error));
  }
  return true;
}

// Notes that the connection's server did STARTTLS, so that a connection without it is warned
// about from now on.
void RememberTls(ServerSession& session) {
  NewsConnection& news = session.Connection();
  PlainLoginStore store(session.data.Path(kPlainLoginsFile));
  const std::string host = news.Host();
  const int port = news.Port();
  if (store.Recall(host, port) == PlainLogin::kTlsSeen) return;
  std::string error;
  if (!store.Remember(host, port, PlainLogin::kTlsSeen, &error)) {
    session.Inform(NotWrittenText(kPlainLoginsFile, error));
  }
}

}  // namespace

ServerCapabilities AskCapabilities(ServerSession& session) {
  NewsConnection::Exchange exchange(session.Connection());
  if (!session.NCommand("CAPABILITIES") || LastResponse != 101) return {};
  std::string lines;
  ReadStatus read = exchange.ReadBlock(&lines, kMaxCapabilitiesBytes);
  if (read == ReadStatus::kComplete) return ParseCapabilities(lines);
  // Out of step with the server: the connection cannot go on.
  if (read != ReadStatus::kTooLarge) session.Connection().Close();
  return {};
}

TlsUpgrade UpgradeToTls(ServerSession& session, bool passwordToSend) {
  NewsConnection::Exchange exchange(session.Connection());
  NewsConnection& news = session.Connection();
  const ServerCapabilities offered = AskCapabilities(session);
  if (!news.Connected()) return TlsUpgrade::kStop;
  TlsUpgrade outcome;
  std::string why;  // why TLS did not come on, for the question
  if (!offered.starttls) {
    why = LastResponse == 101 ? "it does not offer STARTTLS" : "it does not answer CAPABILITIES";
    session.Inform("No TLS: the server does not offer STARTTLS.");
    outcome = TlsUpgrade::kNotOffered;
  } else {
    session.NCommand("STARTTLS");
    if (!news.Connected()) return TlsUpgrade::kStop;
    if (LastResponse != 382) {
      // The server said no before anything was negotiated; the connection is as it was.
      const std::string code = std::to_string(LastResponse.load());
      session.Inform("No TLS: the server declined (" + code + ").");
      why = "it refused STARTTLS (" + code + ")";
      outcome = TlsUpgrade::kDeclined;
    } else if (news.StartTls()) {
      // A certificate trusted without being kept for later.
      if (!news.LastError().empty()) session.Inform(news.LastError());
      session.Inform("TLS on (" + news.Layers().protocol + ").");
      RememberTls(session);
      return TlsUpgrade::kDone;
    } else {
      const std::string error = news.LastError();
      session.Inform(error);
      if (!news.HandshakeFailed()) return TlsUpgrade::kStop;
      why = "the TLS handshake failed (" + error.substr(error.find(": ") + 2) + ")";
      outcome = TlsUpgrade::kRetryPlain;
    }
  }
  if (passwordToSend && !PasswordMayGoPlain(session, why)) {
    session.Inform("Not logged in: the password is not sent without TLS.");
    return TlsUpgrade::kStop;
  }
  return outcome;
}

bool CompressIfOffered(ServerSession& session) {
  NewsConnection::Exchange exchange(session.Connection());
  if (!AskCapabilities(session).compressDeflate) return false;
  if (!session.NCommand("COMPRESS DEFLATE") || LastResponse != 206) return false;
  if (!session.Connection().StartCompression()) {
    session.Inform(session.Connection().LastError());
    return false;
  }
  session.Inform("Compression on.");
  return true;
}
