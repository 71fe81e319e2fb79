// The questions the connection puts to the user: a server certificate that does not verify, and
// a TLS upgrade that failed before a password is to be sent. Each is asked in a
// NewsConnection::Question, so that no other thread waits for the connection meanwhile.
#pragma once

#include <string>

#include "nntp/NewsConnection.h"

// The alert's text for `problem`: the host, the reason and the SHA-256 fingerprint.
std::string CertificateAlertText(const CertificateProblem& problem);
// Shows the certificate alert (buttons "Cancel", the default and Escape, "Connect this once",
// "Trust from now on") on the calling thread and returns the answer.
CertificateAnswer AskAboutCertificate(const CertificateProblem& problem);
// Asks whether to log in to `host` without TLS after the upgrade failed for `why`; true only
// when the user says so (Cancel is the default and Escape).
bool AskToLogInWithoutTls(const std::string& host, const std::string& why);
