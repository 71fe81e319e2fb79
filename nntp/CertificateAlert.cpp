/*
 * Builds the alert texts and turns the pressed button into the answer the caller acts on. The two
 * questions block the calling thread in Go() while a NewsConnection::Question exists; the refused
 * login notice does not block. No answer is stored here, so remembering one is up to the caller.
 */
#include "nntp/CertificateAlert.h"

#include "platform/interface/Alert.h"

std::string CertificateAlertText(const CertificateProblem& problem) {
  std::string text = "The certificate of the news server " + problem.host;
  text += problem.changed ? " is not the one you trusted before, and it does not verify: "
                          : " does not verify: ";
  text += problem.reason + ".\n\nSHA-256 fingerprint:\n" + problem.fingerprint;
  text += "\n\nConnect anyway?";
  return text;
}

CertificateAnswer AskAboutCertificate(const CertificateProblem& problem) {
  const std::string text = CertificateAlertText(problem);
  BAlert* alert = new BAlert("Certificate", text.c_str(), "Cancel", "Connect this once",
                             "Trust from now on", B_WIDTH_FROM_WIDEST, B_WARNING_ALERT);
  // Nobody waits for the connection while the user reads this.
  NewsConnection::Question asking;
  // Go() returns the button's index from the left and the alert deletes itself, so `alert` must
  // not be used afterwards.
  switch (alert->Go()) {
    case 1:
      return CertificateAnswer::kConnectOnce;
    case 2:
      return CertificateAnswer::kTrust;
    // Index 0 and any unexpected value refuse the connection.
    default:
      return CertificateAnswer::kCancel;
  }
}

namespace {

// `why` lands mid-sentence in both texts, so it must be a clause without a closing period.
std::string PlainLoginAlertText(const std::string& host, int port, const std::string& why,
                                bool tlsBefore) {
  const std::string server = "The news server " + host + " (port " + std::to_string(port) + ")";
  if (tlsBefore) {
    return server + " did STARTTLS before, but now " + why +
           ". Someone on the way may be keeping TLS off to read your password.\n\n"
           "Send your user name and password without TLS this time?";
  }
  return server + " gives no TLS: " + why +
         ".\n\nSend your user name and password without TLS, where anyone on the way can read "
         "them? Orvik will not ask again for this server (the answer is kept in PlainLogins in "
         "the data directory; delete the server's line there to be asked again).";
}

}  // namespace

bool AskToLogInWithoutTls(const std::string& host, int port, const std::string& why,
                          bool tlsBefore) {
  const std::string text = PlainLoginAlertText(host, port, why, tlsBefore);
  // Both wordings keep consent at index 1, which the return below tests.
  BAlert* alert =
      new BAlert("No TLS", text.c_str(), "Cancel", tlsBefore ? "Send this once" : "Send without TLS",
                 nullptr, B_WIDTH_FROM_WIDEST, B_WARNING_ALERT);
  NewsConnection::Question asking;
  return alert->Go() == 1;
}

void ShowLoginRefused(const std::string& text) {
  // Nothing to answer: the alert is left to the user while the connection goes on.
  BAlert* alert = new BAlert("Login refused", text.c_str(), "OK", nullptr, nullptr,
                             B_WIDTH_AS_USUAL, B_STOP_ALERT);
  // A null invoker makes Go() return without waiting for a button.
  alert->Go(nullptr);
}
