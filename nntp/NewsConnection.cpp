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

#include "nntp/ByteStream.h"
#include "nntp/ServerAddress.h"
#include "nntp/StatusLine.h"

namespace {

// Longest command text: the line with its CR LF must fit NNTP's 512 bytes.
constexpr size_t kMaxCommandText = 510;

// Connects `fd` to `address`, giving up after `limitMs`; the socket is blocking again afterwards.
bool ConnectWithin(int fd, const sockaddr_in& address, long long limitMs) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
  int rc = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (rc != 0 && errno != EINPROGRESS) return false;
  if (rc != 0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline -
                                                               std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd pfd{fd, POLLOUT, 0};
      int ready = poll(&pfd, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      break;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return false;
  }
  return fcntl(fd, F_SETFL, flags) == 0;
}

// The first IPv4 address of `host`: a dotted address as it stands when it starts with a digit,
// otherwise (or when that conversion fails) through the resolver.
bool ResolveIPv4(const std::string& host, in_addr* out) {
  if (!host.empty() && host[0] >= '0' && host[0] <= '9' && inet_pton(AF_INET, host.c_str(), out)) {
    return true;
  }
  if (host.empty()) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  *out = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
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
  if (shutDown_) return false;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(server.port));
  if (!ResolveIPv4(server.host, &address.sin_addr) ||
      !ConnectWithin(fd, address, connectLimitMs_.load())) {
    close(fd);
    return false;
  }
  Adopt(std::make_unique<PlainSocketStream>(fd, true));
  return true;
}

void NewsConnection::Adopt(std::unique_ptr<ByteStream> stream) {
  Exchange exchange(*this);
  reader_.Attach(stream.get());
  std::lock_guard<std::mutex> replacing(streamLock_);
  stream_ = std::move(stream);
  Publish(stream_ ? stream_->Fd() : -1);
}

void NewsConnection::Close() {
  Exchange exchange(*this);
  reader_.Attach(static_cast<ByteStream*>(nullptr));
  std::lock_guard<std::mutex> replacing(streamLock_);
  stream_.reset();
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
  if (auto* plain = dynamic_cast<PlainSocketStream*>(connection_.stream_.get())) {
    plain->SendAtOnce();
  }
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
