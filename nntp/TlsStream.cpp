#include "nntp/TlsStream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>

#include "platform/kernel/ThreadEnd.h"

// How this works: OpenSSL reads and writes through a BIO of our own over the plain socket
// stream, so that every receive still asks for prompt acknowledgements (see PlainSocketStream)
// and no send can raise SIGPIPE. The socket is non-blocking; a read or write that would block
// comes back as "nothing yet", and whoever waits polls the descriptor (or, for TLS records
// already read whole, asks HasPending). The certificate is verified during the handshake against
// the system's store and the host name, but a failure does not stop the handshake: it is
// reported, with the certificate's fingerprint, for the connection to decide on.

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsUntil(Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  return left > 1000000 ? 1000000 : static_cast<int>(left);
}

// The client context shared by every connection: TLS 1.2 or newer, the system's store.
SSL_CTX* ClientContext() {
  static SSL_CTX* context = [] {
    SSL_CTX* made = SSL_CTX_new(TLS_client_method());
    if (made == nullptr) return made;
    SSL_CTX_set_min_proto_version(made, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(made);
    SSL_CTX_set_verify(made, SSL_VERIFY_NONE, nullptr);
    // A server that simply closes is a closed connection, not a failure; NNTP answers carry
    // their own ends.
    SSL_CTX_set_options(made, SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_COMPRESSION);
    SSL_CTX_set_mode(made, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // OpenSSL keeps an error queue per thread; a thread that ends as the program exits would
    // otherwise leave its queue behind.
    platform::RunAtThreadEnd([] { OPENSSL_thread_stop(); });
    return made;
  }();
  return context;
}

// The stream a BIO reads from, and whether it has seen the server close.
struct BioTarget {
  PlainSocketStream* stream = nullptr;
  bool closed = false;
  bool failed = false;
};

int BioWrite(BIO* bio, const char* data, size_t size, size_t* written) {
  auto* target = static_cast<BioTarget*>(BIO_get_data(bio));
  BIO_clear_retry_flags(bio);
  for (;;) {
    ssize_t n = ::send(target->stream->Fd(), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) {
      *written = static_cast<size_t>(n);
      return 1;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      BIO_set_retry_write(bio);
    } else {
      target->failed = true;
    }
    return 0;
  }
}

int BioRead(BIO* bio, char* into, size_t size, size_t* read) {
  auto* target = static_cast<BioTarget*>(BIO_get_data(bio));
  BIO_clear_retry_flags(bio);
  ssize_t got = target->stream->Receive(into, size);
  if (got > 0) {
    *read = static_cast<size_t>(got);
    return 1;
  }
  if (got == ByteStream::kNothingYet) {
    BIO_set_retry_read(bio);
  } else if (got == 0) {
    target->closed = true;
  } else {
    target->failed = true;
  }
  return 0;
}

long BioControl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

BIO_METHOD* StreamBioMethod() {
  static BIO_METHOD* method = [] {
    BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "news stream");
    BIO_meth_set_write_ex(made, BioWrite);
    BIO_meth_set_read_ex(made, BioRead);
    BIO_meth_set_ctrl(made, BioControl);
    return made;
  }();
  return method;
}

// The oldest OpenSSL error of this thread in words (and the queue emptied), or `otherwise`.
std::string OpenSslError(const char* otherwise) {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return otherwise;
  const char* reason = ERR_reason_error_string(code);
  if (reason != nullptr) return reason;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

bool IsAddress(const std::string& host) {
  unsigned char bytes[16];
  return inet_pton(AF_INET, host.c_str(), bytes) == 1 || inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

std::string Fingerprint(X509* certificate) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1) return "";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, i + 1 < length ? "%02X:" : "%02X", digest[i]);
    text += pair;
  }
  return text;
}

}  // namespace

struct TlsStream::State {
  SSL* ssl = nullptr;
  BioTarget target;
  ~State() {
    if (ssl != nullptr) SSL_free(ssl);
  }
};

TlsStream::TlsStream(std::unique_ptr<PlainSocketStream> inner)
    : inner_(std::move(inner)), state_(std::make_unique<State>()) {}

TlsStream::~TlsStream() = default;

std::unique_ptr<TlsStream> TlsStream::Connect(std::unique_ptr<PlainSocketStream> inner,
                                              const std::string& host,
                                              Clock::time_point deadline, TlsHandshake* result) {
  *result = TlsHandshake{};
  ERR_clear_error();
  SSL_CTX* context = ClientContext();
  if (context == nullptr || inner == nullptr || inner->Fd() < 0) {
    result->error = "TLS is not available";
    return nullptr;
  }
  int fd = inner->Fd();
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
    result->error = "the connection cannot be set up for TLS";
    return nullptr;
  }

  std::unique_ptr<TlsStream> stream(new TlsStream(std::move(inner)));
  State& state = *stream->state_;
  state.target.stream = stream->inner_.get();
  state.ssl = SSL_new(context);
  BIO* bio = state.ssl ? BIO_new(StreamBioMethod()) : nullptr;
  if (bio == nullptr) {
    result->error = OpenSslError("TLS could not be set up");
    return nullptr;
  }
  BIO_set_data(bio, &state.target);
  BIO_set_init(bio, 1);
  SSL_set_bio(state.ssl, bio, bio);

  if (IsAddress(host)) {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(state.ssl), host.c_str());
  } else {
    SSL_set_tlsext_host_name(state.ssl, host.c_str());
    SSL_set1_host(state.ssl, host.c_str());
  }

  for (;;) {
    int rc = SSL_connect(state.ssl);
    if (rc == 1) break;
    int error = SSL_get_error(state.ssl, rc);
    short events = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
    if (events == 0) {
      if (state.target.closed) {
        result->error = "the server closed the connection during the TLS handshake";
      } else {
        result->error = OpenSslError("the TLS handshake failed");
      }
      return nullptr;
    }
    pollfd pfd{fd, events, 0};
    int ready = ::poll(&pfd, 1, MillisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      result->outcome = TlsHandshake::Outcome::kTimedOut;
      result->error = "the server did not finish the TLS handshake in time";
      return nullptr;
    }
  }

  X509* certificate = SSL_get1_peer_certificate(state.ssl);
  if (certificate == nullptr) {
    result->error = "the server showed no certificate";
    return nullptr;
  }
  result->fingerprint = Fingerprint(certificate);
  X509_free(certificate);
  long verify = SSL_get_verify_result(state.ssl);
  result->verified = verify == X509_V_OK;
  if (!result->verified) result->reason = X509_verify_cert_error_string(verify);
  result->protocol = SSL_get_version(state.ssl);
  result->outcome = TlsHandshake::Outcome::kDone;
  return stream;
}

bool TlsStream::HasPending() const { return SSL_has_pending(state_->ssl) == 1; }

ssize_t TlsStream::Receive(char* into, size_t capacity) {
  if (capacity == 0) return ByteStream::kNothingYet;
  size_t got = 0;
  ERR_clear_error();
  if (SSL_read_ex(state_->ssl, into, capacity, &got) == 1) return static_cast<ssize_t>(got);
  switch (SSL_get_error(state_->ssl, 0)) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
      return ByteStream::kNothingYet;
    case SSL_ERROR_ZERO_RETURN:
      return 0;
    default:
      ERR_clear_error();
      return state_->target.closed && !state_->target.failed ? 0 : ByteStream::kFailed;
  }
}

bool TlsStream::Send(std::string_view bytes, std::chrono::milliseconds limit) {
  size_t sent = 0;
  Clock::time_point deadline = Clock::now() + limit;
  ERR_clear_error();
  while (sent < bytes.size()) {
    size_t wrote = 0;
    if (SSL_write_ex(state_->ssl, bytes.data() + sent, bytes.size() - sent, &wrote) == 1) {
      sent += wrote;
      deadline = Clock::now() + limit;
      continue;
    }
    int error = SSL_get_error(state_->ssl, 0);
    short events = error == SSL_ERROR_WANT_WRITE ? POLLOUT : error == SSL_ERROR_WANT_READ ? POLLIN : 0;
    if (events == 0) {
      ERR_clear_error();
      return false;
    }
    pollfd pfd{Fd(), events, 0};
    int ready = ::poll(&pfd, 1, MillisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
  }
  return true;
}
