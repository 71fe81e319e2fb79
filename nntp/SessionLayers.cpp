#include "nntp/SessionLayers.h"

#include <string>

#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "nntp/CertificateAlert.h"

namespace {

// A CAPABILITIES answer is a few dozen short lines; a larger one is no answer we act on.
constexpr size_t kMaxCapabilitiesBytes = 64 * 1024;

void Inform(OrvikWin* window, const std::string& text) {
  window->StatusPanel->NSStat(2, text.c_str());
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
  if (!AskCapabilities(window).starttls) {
    return news.Connected() ? TlsUpgrade::kNotOffered : TlsUpgrade::kStop;
  }
  window->NCommand("STARTTLS");
  if (!news.Connected()) return TlsUpgrade::kStop;
  if (LastResponse != 382) {
    // The server said no before anything was negotiated; the connection is as it was.
    Inform(window, "No TLS: the server declined (" + std::to_string(LastResponse.load()) + ").");
    return TlsUpgrade::kDeclined;
  }
  if (news.StartTls()) {
    Inform(window, "TLS on (" + news.Layers().protocol + ").");
    return TlsUpgrade::kDone;
  }
  const std::string error = news.LastError();
  Inform(window, error);
  if (!news.HandshakeFailed()) return TlsUpgrade::kStop;
  if (passwordToSend &&
      !AskToLogInWithoutTls(news.Host(), error.substr(error.find(": ") + 2))) {
    return TlsUpgrade::kStop;
  }
  return TlsUpgrade::kRetryPlain;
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
