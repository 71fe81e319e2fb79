// The questions the connection puts to the user: a server certificate that does not verify, and
// a login about to go to a server without TLS. Each is asked in a NewsConnection::Question, so
// that no other thread waits for the connection meanwhile.
#pragma once

#include <string>

#include "nntp/NewsConnection.h"
#include "nntp/ServerSession.h"

// The alert's text for `problem`: the host, the reason and the SHA-256 fingerprint.
std::string CertificateAlertText(const CertificateProblem& problem);
// Shows the certificate alert (buttons "Cancel", the default and Escape, "Connect this once",
// "Trust from now on") on the calling thread and returns the answer.
CertificateAnswer AskAboutCertificate(const CertificateProblem& problem);
// Asks whether to send the user name and password to `host` on `port` without TLS, which did
// not happen because `why`; true only when the user says so (Cancel is the default and
// Escape). The buttons are "Cancel" and "Send without TLS", an answer the caller remembers for
// the server, or, as a warning for a server that did STARTTLS before (`tlsBefore`), "Cancel"
// and "Send this once".
bool AskToLogInWithoutTls(const std::string& host, int port, const std::string& why,
                          bool tlsBefore);
// Shows `text` about a refused login in an alert with an "OK" button, and returns at once.
void ShowLoginRefused(const std::string& text);

// The questions, and the word about a refused login, as alerts, for a session with a display.
class AlertQuestions : public ServerQuestions {
 public:
  CertificateAnswer AboutCertificate(const CertificateProblem& problem) override {
    return AskAboutCertificate(problem);
  }
  bool LogInWithoutTls(const std::string& host, int port, const std::string& why,
                       bool tlsBefore) override {
    return AskToLogInWithoutTls(host, port, why, tlsBefore);
  }
  void LoginRefused(const std::string& text) override { ShowLoginRefused(text); }
};
