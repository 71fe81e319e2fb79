#include "nntp/SessionLayers.h"

#include <string>

#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "app/StatusLines.h"
#include "nntp/CertificateAlert.h"
#include "nntp/PlainLogins.h"

namespace {

// A CAPABILITIES answer is a few dozen short lines; a larger one is no answer we act on.
constexpr size_t kMaxCapabilitiesBytes = 64 * 1024;

void Inform(OrvikWin* window, const std::string& text) {
  window->StatusPanel->NSStat(kStatusInfo, text.c_str());
}

// Whether the login may go to the connection's server without TLS, which did not happen
// because `why`: allowed for it before, or the user says so now.
bool PasswordMayGoPlain(OrvikWin* window, const std::string& why) {
  NewsConnection& news = window->News;
  const std::string host = news.Host();
  const int port = news.Port();
  PlainLoginStore store(OrvikWin::DataPath(kPlainLoginsFile));
  bool refused = false;
  const PlainLogin known = store.Recall(host, port, &refused);
  if (refused) Inform(window, std::string(kPlainLoginsFile) + " is not a regular file: not read.");
  if (known == PlainLogin::kAllowed) return true;
  const bool tlsBefore = known == PlainLogin::kTlsSeen;
  if (!AskToLogInWithoutTls(host, port, why, tlsBefore)) return false;
  std::string error;
  // Once STARTTLS was seen the warning stays; a first yes is for good.
  if (!tlsBefore && !store.Remember(host, port, PlainLogin::kAllowed, &error)) {
    Inform(window, NotWrittenText(kPlainLoginsFile, error));
  }
  return true;
}

// Notes that the connection's server did STARTTLS, so that a connection without it is warned
// about from now on.
void RememberTls(OrvikWin* window) {
  NewsConnection& news = window->News;
  PlainLoginStore store(OrvikWin::DataPath(kPlainLoginsFile));
  const std::string host = news.Host();
  const int port = news.Port();
  if (store.Recall(host, port) == PlainLogin::kTlsSeen) return;
  std::string error;
  if (!store.Remember(host, port, PlainLogin::kTlsSeen, &error)) {
    Inform(window, NotWrittenText(kPlainLoginsFile, error));
  }
}

}  // namespace

ServerCapabilities AskCapabilities(OrvikWin* window) {
  NewsConnection::Exchange exchange(window->News);
  if (!window->NCommand("CAPABILITIES") || LastResponse != 101) return {};
  std::string lines;
  ReadStatus read = exchange.ReadBlock(&lines, kMaxCapabilitiesBytes);
  if (read == ReadStatus::kComplete) return ParseCapabilities(lines);
  // Out of step with the server: the connection cannot go on.
  if (read != ReadStatus::kTooLarge) window->News.Close();
  return {};
}

TlsUpgrade UpgradeToTls(OrvikWin* window, bool passwordToSend) {
  NewsConnection::Exchange exchange(window->News);
  NewsConnection& news = window->News;
  const ServerCapabilities offered = AskCapabilities(window);
  if (!news.Connected()) return TlsUpgrade::kStop;
  TlsUpgrade outcome;
  std::string why;  // why TLS did not come on, for the question
  if (!offered.starttls) {
    why = LastResponse == 101 ? "it does not offer STARTTLS" : "it does not answer CAPABILITIES";
    Inform(window, "No TLS: the server does not offer STARTTLS.");
    outcome = TlsUpgrade::kNotOffered;
  } else {
    window->NCommand("STARTTLS");
    if (!news.Connected()) return TlsUpgrade::kStop;
    if (LastResponse != 382) {
      // The server said no before anything was negotiated; the connection is as it was.
      const std::string code = std::to_string(LastResponse.load());
      Inform(window, "No TLS: the server declined (" + code + ").");
      why = "it refused STARTTLS (" + code + ")";
      outcome = TlsUpgrade::kDeclined;
    } else if (news.StartTls()) {
      // A certificate trusted without being kept for later.
      if (!news.LastError().empty()) Inform(window, news.LastError());
      Inform(window, "TLS on (" + news.Layers().protocol + ").");
      RememberTls(window);
      return TlsUpgrade::kDone;
    } else {
      const std::string error = news.LastError();
      Inform(window, error);
      if (!news.HandshakeFailed()) return TlsUpgrade::kStop;
      why = "the TLS handshake failed (" + error.substr(error.find(": ") + 2) + ")";
      outcome = TlsUpgrade::kRetryPlain;
    }
  }
  if (passwordToSend && !PasswordMayGoPlain(window, why)) {
    Inform(window, "Not logged in: the password is not sent without TLS.");
    return TlsUpgrade::kStop;
  }
  return outcome;
}

bool CompressIfOffered(OrvikWin* window) {
  NewsConnection::Exchange exchange(window->News);
  if (!AskCapabilities(window).compressDeflate) return false;
  if (!window->NCommand("COMPRESS DEFLATE") || LastResponse != 206) return false;
  if (!window->News.StartCompression()) {
    Inform(window, window->News.LastError());
    return false;
  }
  Inform(window, "Compression on.");
  return true;
}
