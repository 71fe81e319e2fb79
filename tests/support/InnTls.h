// INN's TLS reader ports for the tests (tests/support/inn/inn-tls-start.sh, inn-tls.conf), and
// a relay that records every byte between the program and a server.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

// Starts INN and its TLS reader ports unless they run already, and makes the test authority the
// process's certificate store (SSL_CERT_FILE), before any TLS connection is made. A test
// failure when they cannot be started.
void StartInnTls();
// The port named `key` in inn-tls.conf ("tlsPort", "starttlsPort", ...).
int InnTlsPort(const std::string& key);
// The test authority and the server certificates ("server", "expired", ...).
std::string InnTlsCertificate(const std::string& name);
// The SHA-256 fingerprint of certificate `name` as openssl prints it ("AB:CD:...").
std::string InnTlsFingerprint(const std::string& name);

// Listens on 127.0.0.1 and passes every connection on to 127.0.0.1:`port`, keeping a copy of
// the bytes that cross in both directions.
class RecordingRelay {
 public:
  explicit RecordingRelay(int port);
  ~RecordingRelay();
  RecordingRelay(const RecordingRelay&) = delete;
  RecordingRelay& operator=(const RecordingRelay&) = delete;
  int Port() const { return listenPort_; }
  // Every byte that crossed so far, both directions, in order of arrival.
  std::string Bytes() const;

 private:
  void Run();
  int target_;
  int listenFd_ = -1;
  int listenPort_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::string bytes_;
  std::thread thread_;
};
