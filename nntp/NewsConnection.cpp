/*
 * Shares one NNTP socket connection between threads, one command exchange at a time. A thread
 * takes an Exchange, which waits for the current holder or is refused while that holder asks the
 * user something; opening, wrapping, reading and closing run under that hold, and nested calls
 * deepen it. Open connects and, for TLS, sends the socket through Secure and the certificate check
 * before Replace puts the stream under the reader. StartTls and StartCompression take the stream
 * out and put a wrapped one back. ShutDown works outside the hold, through a flag, an event
 * descriptor and the published socket number.
 */
#include "nntp/NewsConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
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

// The connections the calling thread holds exchanges on, innermost last, and those its
// exchanges were refused on (an exchange inside a refused one is refused too, so that what a
// caller began without the connection never goes on with it halfway).
thread_local std::vector<NewsConnection*> tHeld;
thread_local std::vector<NewsConnection*> tRefused;

// Folds ASCII capitals only, independent of the locale, so that a host typed as "News" or "news"
// finds the same trust entry.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

// With no line break find_first_of gives npos, which min turns into the full length. 600
// characters are cut to 510 and become 512 with CR LF; empty text becomes a bare CR LF.
std::string CommandLine(std::string_view text) {
  text = text.substr(0, std::min(text.find_first_of("\r\n"), text.size()));
  if (text.size() > kMaxCommandText) text = text.substr(0, kMaxCommandText);
  std::string line(text);
  line += "\r\n";
  return line;
}

// The event descriptor is -1 when eventfd fails, so its users here test for that before writing or
// closing.
NewsConnection::NewsConnection(std::atomic<int>* publishedSocket)
    : published_(publishedSocket), shutDownEvent_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

NewsConnection::Exchange::Exchange(NewsConnection& connection) : connection_(connection) {
  NewsConnection& c = connection_;
  const std::thread::id me = std::this_thread::get_id();
  // Once refused, a thread's inner exchanges stay refused even if the question has ended
  // meanwhile. The entry is pushed again because each destructor pops one.
  if (std::find(tRefused.begin(), tRefused.end(), &c) != tRefused.end()) {
    tRefused.push_back(&c);
    return;
  }
  {
    std::unique_lock<std::mutex> lock(c.holdMutex_);
    // A thread that already holds the connection skips the wait, or its nested exchange would wait
    // for itself forever. Others wake when the hold is free or its holder starts a question.
    if (c.holdDepth_ == 0 || c.holder_ != me) {
      c.holdChanged_.wait(lock, [&c] { return c.holdDepth_ == 0 || c.asking_ > 0; });
    }
    // After a wake-up by a question the hold still belongs to the other thread, so held_ stays
    // false and the exchange counts as refused.
    if (c.holdDepth_ == 0 || c.holder_ == me) {
      c.holder_ = me;
      ++c.holdDepth_;
      held_ = true;
    }
  }
  (held_ ? tHeld : tRefused).push_back(&c);
}

// Pops the last entry without looking at it, so a thread's exchanges must end in the reverse order
// of their making, as scoped objects do.
NewsConnection::Exchange::~Exchange() {
  if (!held_) {
    tRefused.pop_back();
    return;
  }
  tHeld.pop_back();
  NewsConnection& c = connection_;
  std::lock_guard<std::mutex> lock(c.holdMutex_);
  // Inner exchanges only lower the depth; the outermost one frees the connection and wakes the
  // waiters.
  if (--c.holdDepth_ == 0) {
    c.holder_ = std::thread::id();
    c.holdChanged_.notify_all();
  }
}

NewsConnection::Question::Question() {
  for (NewsConnection* c : tHeld) {
    // tHeld names a connection once per nesting level. Three nested exchanges give three entries,
    // but asking_ must rise by one, since the destructor lowers it once per entry of its own list.
    if (std::find(asking_.begin(), asking_.end(), c) != asking_.end()) continue;
    asking_.push_back(c);
    std::lock_guard<std::mutex> lock(c->holdMutex_);
    ++c->asking_;
    // Whoever waits for the connection now is refused rather than kept waiting for the user.
    c->holdChanged_.notify_all();
  }
}

// Nobody needs waking here: a falling count cannot make a waiter's condition true, and the end of
// the hold notifies by itself.
NewsConnection::Question::~Question() {
  for (NewsConnection* c : asking_) {
    std::lock_guard<std::mutex> lock(c->holdMutex_);
    --c->asking_;
  }
}

bool NewsConnection::HeldForQuestionElsewhere() const {
  std::lock_guard<std::mutex> lock(holdMutex_);
  return asking_ > 0 && holdDepth_ > 0 && holder_ != std::this_thread::get_id();
}

NewsConnection::~NewsConnection() {
  Close();
  if (shutDownEvent_ >= 0) close(shutDownEvent_);
}

void NewsConnection::Publish(int fd) {
  fd_ = fd;
  if (published_ != nullptr) *published_ = fd;
}

// Callees such as Secure, Adopt and Close open exchanges of their own, which nest in this one. A
// single deadline covers connecting, the TLS handshake and, through connectDeadline_, the
// greeting.
bool NewsConnection::Open(const ServerAddress& server) {
  Exchange exchange(*this);
  if (!exchange.Held()) return false;
  lastError_.clear();
  handshakeFailed_ = false;
  // The flag is never cleared, so after ShutDown each later Open ends here.
  if (shutDown_) return false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(connectLimitMs_.load());
  connectDeadline_ = deadline;
  int fd = ConnectToServer(server.host, server.port, deadline, &lastError_, shutDownEvent_);
  if (fd < 0) return false;
  auto plain = std::make_unique<PlainSocketStream>(fd, true);
  host_ = server.host;
  port_ = server.port;
  if (!server.tls) {
    Adopt(std::move(plain));
    // Published now, so a ShutDown from here on reaches the socket; one just before did not.
    if (shutDown_) {
      Close();
      return false;
    }
    return true;
  }
  return Secure(std::move(plain), deadline);
}

bool NewsConnection::StartTls() {
  Exchange exchange(*this);
  if (!exchange.Held()) return false;
  lastError_.clear();
  handshakeFailed_ = false;
  std::unique_ptr<ByteStream> plain;
  // Only a bare stream can be upgraded. With a layer already on, plain stays null and the existing
  // connection is left as it was.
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
  // For a moment two pointers own the same object, so nothing may return before the release below.
  // If the cast fails, plain keeps the stream and destroys it on return.
  std::unique_ptr<PlainSocketStream> socket(dynamic_cast<PlainSocketStream*>(plain.get()));
  if (socket != nullptr) plain.release();
  if (socket == nullptr || shutDown_) {
    lastError_ = "no plain connection to secure";
    Close();
    return false;
  }
  // Published while the handshake runs, so that ShutDown can cut it short.
  Publish(socket->Fd());
  // A ShutDown that ran before the descriptor was published had no socket to cut, so the flag is
  // read again after publishing.
  if (shutDown_) {
    Close();
    return false;
  }
  TlsHandshake result;
  std::unique_ptr<TlsStream> tls = TlsStream::Connect(std::move(socket), host_, deadline, &result);
  if (tls == nullptr) {
    handshakeFailed_ = true;
    lastError_ = "TLS with " + host_ + " failed: " + result.error;
    Close();
    return false;
  }
  // The certificate is judged after the handshake but before the stream reaches the reader, so no
  // command travels over a refused one.
  if (!result.verified && !AcceptCertificate(result.reason, result.fingerprint)) {
    lastError_ = "the certificate of " + host_ + " was refused (" + result.reason + ")";
    tls.reset();
    Close();
    return false;
  }
  // Replace leaves layers_ alone, unlike Adopt, so the TLS entries are filled in here.
  Replace(std::move(tls));
  layers_.tls = true;
  layers_.protocol = result.protocol;
  return true;
}

// Tries the stored fingerprint for host and port first, then the certificates accepted during this
// run, and asks the judge last. The run's entries are keyed without the port, so one accepted on
// one port also passes on another port of that host.
bool NewsConnection::AcceptCertificate(const std::string& reason, const std::string& fingerprint) {
  const std::string host = Lower(host_);
  const std::string trusted = trustStore_ ? trustStore_->TrustedFingerprint(host, port_) : "";
  // An empty fingerprint must not match, or it would equal an empty stored one and pass unasked.
  if (!fingerprint.empty() && trusted == fingerprint) return true;
  if (acceptedOnce_.count(host + " " + fingerprint) > 0) return true;
  if (!judge_ || fingerprint.empty()) return false;
  // A stored fingerprint that equals this one has returned above, so a non-empty one here means
  // the certificate changed.
  CertificateProblem problem{host_, port_, reason, fingerprint, !trusted.empty()};
  CertificateAnswer answer = CertificateAnswer::kCancel;
  {
    // Lives just for the judge's call: this thread keeps its hold, while other threads are refused
    // instead of waiting for the user.
    Question asking;
    answer = judge_(problem);
  }
  // The program may have begun to end while the user thought about it.
  if (shutDown_) return false;
  switch (answer) {
    case CertificateAnswer::kCancel:
      return false;
    case CertificateAnswer::kTrust:
      if (trustStore_) {
        std::string error;
        // A file that cannot be written still lets this run go on; the caller says so.
        if (!trustStore_->Trust(host, port_, fingerprint, &error)) {
          lastError_ = "the certificate of " + host + " is trusted for this run only: " + error;
        }
      }
      // A trusted certificate is also entered for this run, which covers a missing trust store and
      // a failed write.
      [[fallthrough]];
    case CertificateAnswer::kConnectOnce:
      acceptedOnce_.insert(host + " " + fingerprint);
      return true;
  }
  return false;
}

// Early refusals leave the connection untouched, but once the stream has moved into the compressor
// a failure closes it, as there is no plain stream to return to.
bool NewsConnection::StartCompression() {
  Exchange exchange(*this);
  if (!exchange.Held() || stream_ == nullptr || layers_.compressed) return false;
  // Must come before the reader is detached, which drops its buffer. These bytes are already
  // compressed and have to be inflated first.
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

// Waits for another thread's exchange even though it only reads, because layers_ changes inside
// exchanges. Exchange needs a non-const connection, hence the cast.
StreamLayers NewsConnection::Layers() const {
  auto* self = const_cast<NewsConnection*>(this);
  Exchange exchange(*self);
  if (!exchange.Held()) return {};
  return layers_;
}

std::string NewsConnection::Host() const {
  auto* self = const_cast<NewsConnection*>(this);
  Exchange exchange(*self);
  if (!exchange.Held()) return "";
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
  if (!exchange.Held()) return kAwaitingAnswer;
  return lastError_;
}

// An unchanged path keeps the existing store, while the judge is replaced on each held call.
// Certificates accepted for this run stay accepted.
void NewsConnection::SetCertificatePolicy(const std::string& trustFile, CertificateJudge judge) {
  Exchange exchange(*this);
  if (!exchange.Held()) return;
  if (trustFile.empty()) {
    trustStore_.reset();
  } else if (trustStore_ == nullptr || trustStore_->Path() != trustFile) {
    trustStore_ = std::make_unique<TrustStore>(trustFile);
  }
  judge_ = std::move(judge);
}

void NewsConnection::Replace(std::unique_ptr<ByteStream> stream) {
  // The reader moves to the new stream before the assignment below destroys the old one, so it is
  // not left pointing at a dead object. The caller must hold an exchange.
  reader_.Attach(stream.get());
  std::lock_guard<std::mutex> replacing(streamLock_);
  stream_ = std::move(stream);
  Publish(stream_ ? stream_->Fd() : -1);
}

void NewsConnection::Adopt(std::unique_ptr<ByteStream> stream) {
  Exchange exchange(*this);
  if (!exchange.Held()) return;
  Replace(std::move(stream));
  layers_ = StreamLayers{};
}

void NewsConnection::Close() {
  Exchange exchange(*this);
  if (!exchange.Held()) return;
  reader_.Attach(static_cast<ByteStream*>(nullptr));
  // Destroying the stream and publishing -1 under one lock keeps ShutDown from using the number of
  // a descriptor closed here.
  std::lock_guard<std::mutex> replacing(streamLock_);
  stream_.reset();
  layers_ = StreamLayers{};
  Publish(-1);
}

void NewsConnection::ShutDown() {
  // Set before the descriptor is read, while Open and Secure publish the descriptor before reading
  // the flag. Whichever order the threads run in, at least one side notices the other. Taking an
  // Exchange here would wait for the very read this is meant to end.
  shutDown_ = true;
  if (shutDownEvent_ >= 0) {
    const uint64_t one = 1;
    ssize_t written = write(shutDownEvent_, &one, sizeof one);
    (void)written;  // a counter already set stays readable
  }
  std::lock_guard<std::mutex> replacing(streamLock_);
  // Shuts the socket down without closing it: the blocked reader sees the end, and the stream
  // still owns the descriptor until Close.
  if (fd_.load() >= 0) ::shutdown(fd_.load(), SHUT_RDWR);
}

void NewsConnection::SetBlockTimeLimit(std::chrono::milliseconds limit) {
  Exchange exchange(*this);
  if (exchange.Held()) reader_.SetBlockTimeLimit(limit);
}

void NewsConnection::SetTimeLimit(std::chrono::milliseconds limit) {
  Exchange exchange(*this);
  if (exchange.Held()) reader_.SetTimeLimit(limit);
}

size_t NewsConnection::Buffered() const {
  auto* self = const_cast<NewsConnection*>(this);
  Exchange exchange(*self);
  return exchange.Held() ? self->reader_.Buffered() : 0;
}

// The first silence (attempt 0) means resend. A later one asks for a new connection, except inside
// a reconnection, where that would nest reconnections without end.
NewsConnection::Silence NewsConnection::AfterSilence(int attempt) const {
  if (attempt == 0) return Silence::kResend;
  return Reconnecting() ? Silence::kGiveUp : Silence::kReconnect;
}

bool NewsConnection::Exchange::Send(std::string_view bytes) {
  NewsConnection& c = connection_;
  return held_ && c.stream_ != nullptr && c.stream_->Send(bytes, kSendLimit);
}

void NewsConnection::Exchange::SendAtOnce() {
  if (held_ && connection_.stream_ != nullptr) connection_.stream_->SendAtOnce();
}

// What a refused exchange reads: nothing, as from a connection that is gone. The status line
// is the holder's and is left alone.
int NewsConnection::Exchange::Refused(char* out, size_t outSize, ReadStatus* status) {
  // ReadStatusLine and ReadGreeting pass the shared status line as out; writing to it without the
  // hold would race with the holder.
  if (out != connection_.statusLine_ && outSize > 0) out[0] = '\0';
  if (status != nullptr) *status = ReadStatus::kClosed;
  return 0;
}

int NewsConnection::Exchange::ReadLine(char* out, size_t outSize, ReadStatus* status) {
  if (!held_) return Refused(out, outSize, status);
  return connection_.reader_.ReadLine(out, outSize, status);
}

int NewsConnection::Exchange::ReadLine(char* out, size_t outSize,
                                       std::chrono::milliseconds limit, ReadStatus* status) {
  if (!held_) return Refused(out, outSize, status);
  return connection_.reader_.ReadLine(out, outSize, limit, status);
}

int NewsConnection::Exchange::ReadStatusLine(ReadStatus* status) {
  return ReadLine(connection_.statusLine_, sizeof connection_.statusLine_, status);
}

int NewsConnection::Exchange::ReadGreeting(ReadStatus* status) {
  NewsConnection& c = connection_;
  if (!held_) return Refused(c.statusLine_, sizeof c.statusLine_, status);
  // Rounds up, so that 0.4 ms left becomes 1 ms rather than no time at all.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(c.connectDeadline_ -
                                                           std::chrono::steady_clock::now());
  // With 18 s left and a line limit of 5 s the read gets 5 s; a deadline already past gives 0.
  // std::clamp needs the line limit not to be negative.
  left = std::clamp(left, std::chrono::milliseconds(0), c.reader_.TimeLimit());
  return c.reader_.ReadLine(c.statusLine_, sizeof c.statusLine_, left, status);
}

ReadStatus NewsConnection::Exchange::ReadBlock(std::string* out, size_t maxBytes,
                                               BlockForm form) {
  if (!held_) return ReadStatus::kClosed;
  return connection_.reader_.ReadBlock(out, maxBytes, form);
}

// Holds one exchange over both tries, so no other thread's command comes between sending and
// reading. False does not always mean a lost connection: status 201 returns it too, with the
// connection kept.
bool PlainSession::Command(const char* text) {
  NewsConnection::Exchange exchange(connection_);
  if (!exchange.Held()) {
    lastStatus_ = kNoStatusCode;
    return false;
  }
  const std::string line = CommandLine(text ? text : "");
  for (int attempt = 0;; ++attempt) {
    exchange.Send(line);
    if (exchange.ReadStatusLine() > 2) {
      lastStatus_ = StatusCode(connection_.StatusLine());
      return lastStatus_ != 201;
    }
    // Attempt 0 goes round once more; after attempt 1 both remaining answers end the same way
    // here, so a command is sent at most twice.
    if (connection_.AfterSilence(attempt) == NewsConnection::Silence::kResend) continue;
    lastStatus_ = kNoStatusCode;
    // A late answer would otherwise be read as the answer to the next command.
    connection_.Close();
    return false;
  }
}
