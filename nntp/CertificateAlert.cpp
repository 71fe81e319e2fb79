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
  switch (alert->Go()) {
    case 1:
      return CertificateAnswer::kConnectOnce;
    case 2:
      return CertificateAnswer::kTrust;
    default:
      return CertificateAnswer::kCancel;
  }
}

bool AskToLogInWithoutTls(const std::string& host, const std::string& why) {
  const std::string text = "The news server " + host + " offered TLS, but " + why +
                           ".\n\nSend your user name and password without TLS?";
  BAlert* alert = new BAlert("No TLS", text.c_str(), "Cancel", "Send without TLS", nullptr,
                             B_WIDTH_FROM_WIDEST, B_WARNING_ALERT);
  NewsConnection::Question asking;
  return alert->Go() == 1;
}
