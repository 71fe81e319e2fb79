// TLS (1.2 or newer, OpenSSL) over a connected plain socket: news over TLS from the first byte
// (nntps) and the STARTTLS upgrade of a plain connection. The server's certificate is checked
// against the system's certificate store and the host name the user gave; a certificate that
// does not verify is not refused here, but reported in the handshake's outcome, so that the
// connection can ask the user.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "nntp/ByteStream.h"

// What a handshake found.
struct TlsHandshake {
  enum class Outcome { kDone, kFailed, kTimedOut };
  Outcome outcome = Outcome::kFailed;
  std::string error;        // kFailed, kTimedOut: what went wrong, in words
  bool verified = false;    // kDone: the certificate verified for the host
  std::string reason;       // kDone and not verified: why it did not
  std::string fingerprint;  // kDone: SHA-256 of the server's certificate, "AB:CD:..."
  std::string protocol;     // kDone: "TLSv1.3" and the like
};

class TlsStream : public ByteStream {
 public:
  // Runs the handshake over `inner` for `host` (a name or an address, checked against the
  // certificate), giving up at `deadline`. Null when the handshake did not complete; `*result`
  // says what happened either way.
  static std::unique_ptr<TlsStream> Connect(std::unique_ptr<PlainSocketStream> inner,
                                            const std::string& host,
                                            std::chrono::steady_clock::time_point deadline,
                                            TlsHandshake* result);
  ~TlsStream() override;
  TlsStream(const TlsStream&) = delete;
  TlsStream& operator=(const TlsStream&) = delete;

  int Fd() const override { return inner_->Fd(); }
  bool HasPending() const override;
  ssize_t Receive(char* into, size_t capacity) override;
  bool Send(std::string_view bytes, std::chrono::milliseconds limit) override;
  void SendAtOnce() override { inner_->SendAtOnce(); }

  // Implementation state (the OpenSSL objects); opaque outside TlsStream.cpp.
  struct State;

 private:
  explicit TlsStream(std::unique_ptr<PlainSocketStream> inner);

  std::unique_ptr<PlainSocketStream> inner_;
  std::unique_ptr<State> state_;
};
