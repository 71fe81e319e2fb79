#include "nntp/NewsConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "nntp/ByteStream.h"
#include "nntp/CompressedStream.h"
#include "nntp/ServerAddress.h"
#include "nntp/ServerConnect.h"
#include "nntp/StatusLine.h"
#include "nntp/TlsStream.h"
#include "nntp/TrustStore.h"

namespace {

// Longest command text: the line with its CR LF must fit NNTP's 512 bytes.
constexpr size_t kMaxCommandText = 510;

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::string CommandLine(std::string_view text) {
  text = text.substr(0, std::min(text.find_first_of("\r\n"), text.size()));
  if (text.size() > kMaxCommandText) text = text.substr(0, kMaxCommandText);
  std::string line(text);
  line += "\r\n";
  return line;
}

NewsConnection::NewsConnection(std::atomic<int>* publishedSocket) : published_(publishedSocket) {}

NewsConnection::~NewsConnection() { Close(); }

void NewsConnection::Publish(int fd) {
  fd_ = fd;
  if (published_ != nullptr) *published_ = fd;
}

bool NewsConnection::Open(const ServerAddress& server) {
  Exchange exchange(*this);
  lastError_.clear();
  handshakeFailed_ = false;
  if (shutDown_) return false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(connectLimitMs_.load());
  int fd = ConnectToServer(server.host, server.port, deadline, &lastError_);
  if (fd < 0) return false;
  auto plain = std::make_unique<PlainSocketStream>(fd, true);
  host_ = server.host;
  port_ = server.port;
  if (!server.tls) {
    Adopt(std::move(plain));
    return true;
  }
  return Secure(std::move(plain), deadline);
}

bool NewsConnection::StartTls() {
  Exchange exchange(*this);
  lastError_.clear();
  handshakeFailed_ = false;
  std::unique_ptr<ByteStream> plain;
  if (!layers_.tls && !layers_.compressed) {
    // Whatever came behind the 382 line was sent before TLS and goes with the reader's buffer.
    reader_.Attach(static_cast<ByteStream*>(nullptr));
    std::lock_guard<std::mutex> replacing(streamLock_);
    plain = std::move(stream_);
  }
  if (plain == nullptr) {
    lastError_ = "no plain connection to upgrade";
    return false;
  }
  return Secure(std::move(plain), std::chrono::steady_clock::now() +
                                      std::chrono::milliseconds(connectLimitMs_.load()));
}

bool NewsConnection::Secure(std::unique_ptr<ByteStream> plain,
                            std::chrono::steady_clock::time_point deadline) {
  std::unique_ptr<PlainSocketStream> socket(dynamic_cast<PlainSocketStream*>(plain.get()));
  if (socket != nullptr) plain.release();
  if (socket == nullptr || shutDown_) {
    lastError_ = "no plain connection to secure";
    Close();
    return false;
  }
  // Published while the handshake runs, so that ShutDown can cut it short.
  Publish(socket->Fd());
  TlsHandshake result;
  std::unique_ptr<TlsStream> tls = TlsStream::Connect(std::move(socket), host_, deadline, &result);
  if (tls == nullptr) {
    handshakeFailed_ = true;
    lastError_ = "TLS with " + host_ + " failed: " + result.error;
    Close();
    return false;
  }
  if (!result.verified && !AcceptCertificate(result.reason, result.fingerprint)) {
    lastError_ = "the certificate of " + host_ + " was refused (" + result.reason + ")";
    tls.reset();
    Close();
    return false;
  }
  Replace(std::move(tls));
  layers_.tls = true;
  layers_.protocol = result.protocol;
  return true;
}

bool NewsConnection::AcceptCertificate(const std::string& reason, const std::string& fingerprint) {
  const std::string host = Lower(host_);
  const std::string trusted = trustStore_ ? trustStore_->TrustedFingerprint(host, port_) : "";
  if (!fingerprint.empty() && trusted == fingerprint) return true;
  if (acceptedOnce_.count(host + " " + fingerprint) > 0) return true;
  if (!judge_ || fingerprint.empty()) return false;
  CertificateProblem problem{host_, port_, reason, fingerprint, !trusted.empty()};
  switch (judge_(problem)) {
    case CertificateAnswer::kCancel:
      return false;
    case CertificateAnswer::kTrust:
      if (trustStore_) {
        std::string error;
        // A file that cannot be written still lets this run go on.
        if (!trustStore_->Trust(host, port_, fingerprint, &error)) lastError_ = error;
      }
      [[fallthrough]];
    case CertificateAnswer::kConnectOnce:
      acceptedOnce_.insert(host + " " + fingerprint);
      return true;
  }
  return false;
}

bool NewsConnection::StartCompression() {
  Exchange exchange(*this);
  if (stream_ == nullptr || layers_.compressed) return false;
  std::string already = reader_.TakeBuffered();
  reader_.Attach(static_cast<ByteStream*>(nullptr));
  std::unique_ptr<ByteStream> inner;
  {
    std::lock_guard<std::mutex> replacing(streamLock_);
    inner = std::move(stream_);
  }
  auto compressed = std::make_unique<CompressedStream>(std::move(inner), std::move(already));
  if (!compressed->Ready()) {
    compressed.reset();
    Close();
    lastError_ = "compression could not be set up";
    return false;
  }
  Replace(std::move(compressed));
  layers_.compressed = true;
  return true;
}

StreamLayers NewsConnection::Layers() const {
  auto* self = const_cast<NewsConnection*>(this);
  Exchange exchange(*self);
  return layers_;
}

std::string NewsConnection::Host() const {
  auto* self = const_cast<NewsConnection*>(this);
  Exchange exchange(*self);
  return host_;
}

int NewsConnection::Port() const {
  auto* self = const_cast<NewsConnection*>(this);
  Exchange exchange(*self);
  return port_;
}

std::string NewsConnection::LastError() const {
  auto* self = const_cast<NewsConnection*>(this);
  Exchange exchange(*self);
  return lastError_;
}

void NewsConnection::SetCertificatePolicy(const std::string& trustFile, CertificateJudge judge) {
  Exchange exchange(*this);
  if (trustFile.empty()) {
    trustStore_.reset();
  } else if (trustStore_ == nullptr || trustStore_->Path() != trustFile) {
    trustStore_ = std::make_unique<TrustStore>(trustFile);
  }
  judge_ = std::move(judge);
}

void NewsConnection::Replace(std::unique_ptr<ByteStream> stream) {
  reader_.Attach(stream.get());
  std::lock_guard<std::mutex> replacing(streamLock_);
  stream_ = std::move(stream);
  Publish(stream_ ? stream_->Fd() : -1);
}

void NewsConnection::Adopt(std::unique_ptr<ByteStream> stream) {
  Exchange exchange(*this);
  Replace(std::move(stream));
  layers_ = StreamLayers{};
}

void NewsConnection::Close() {
  Exchange exchange(*this);
  reader_.Attach(static_cast<ByteStream*>(nullptr));
  std::lock_guard<std::mutex> replacing(streamLock_);
  stream_.reset();
  layers_ = StreamLayers{};
  Publish(-1);
}

void NewsConnection::ShutDown() {
  shutDown_ = true;
  std::lock_guard<std::mutex> replacing(streamLock_);
  if (fd_.load() >= 0) ::shutdown(fd_.load(), SHUT_RDWR);
}

void NewsConnection::SetBlockTimeLimit(std::chrono::milliseconds limit) {
  Exchange exchange(*this);
  reader_.SetBlockTimeLimit(limit);
}

void NewsConnection::SetTimeLimit(std::chrono::milliseconds limit) {
  Exchange exchange(*this);
  reader_.SetTimeLimit(limit);
}

size_t NewsConnection::Buffered() const {
  auto* self = const_cast<NewsConnection*>(this);
  Exchange exchange(*self);
  return self->reader_.Buffered();
}

NewsConnection::Silence NewsConnection::AfterSilence(int attempt) const {
  if (attempt == 0) return Silence::kResend;
  return Reconnecting() ? Silence::kGiveUp : Silence::kReconnect;
}

bool NewsConnection::Exchange::Send(std::string_view bytes) {
  NewsConnection& c = connection_;
  return c.stream_ != nullptr && c.stream_->Send(bytes, kSendLimit);
}

void NewsConnection::Exchange::SendAtOnce() {
  if (connection_.stream_ != nullptr) connection_.stream_->SendAtOnce();
}

int NewsConnection::Exchange::ReadLine(char* out, size_t outSize, ReadStatus* status) {
  return connection_.reader_.ReadLine(out, outSize, status);
}

int NewsConnection::Exchange::ReadLine(char* out, size_t outSize,
                                       std::chrono::milliseconds limit, ReadStatus* status) {
  return connection_.reader_.ReadLine(out, outSize, limit, status);
}

int NewsConnection::Exchange::ReadStatusLine(ReadStatus* status) {
  return ReadLine(connection_.statusLine_, sizeof connection_.statusLine_, status);
}

ReadStatus NewsConnection::Exchange::ReadBlock(std::string* out, size_t maxBytes,
                                               BlockForm form) {
  return connection_.reader_.ReadBlock(out, maxBytes, form);
}

bool PlainSession::Command(const char* text) {
  NewsConnection::Exchange exchange(connection_);
  const std::string line = CommandLine(text ? text : "");
  for (int attempt = 0;; ++attempt) {
    exchange.Send(line);
    if (exchange.ReadStatusLine() > 2) {
      lastStatus_ = StatusCode(connection_.StatusLine());
      return lastStatus_ != 201;
    }
    if (connection_.AfterSilence(attempt) == NewsConnection::Silence::kResend) continue;
    lastStatus_ = kNoStatusCode;
    connection_.Close();
    return false;
  }
}
