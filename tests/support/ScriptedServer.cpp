/*
 * Plays a fixed list of steps as a TCP server on the loopback, one client connection at a time, on
 * a thread of its own, while the test thread looks on. The constructor opens the listening socket
 * and starts Run, which accepts a client and hands each step to RunStep. Whatever the client sends
 * is cut into lines by ReceiveUntil and recorded; expect steps take those lines in order of
 * arrival. Lines, errors, the connection count and the done flag are shared under mutex_, while
 * the client socket and the unfinished line belong to the server thread until it is joined.
 * Failures are collected for Errors, not thrown.
 */
#include "tests/support/ScriptedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tests/support/TimeScale.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kLongestLine = 1 << 20;  // a longer "line" is recorded in pieces
// The longest wait without progress, not for a whole reply: SendBytes starts it again after each
// part that goes out.
constexpr std::chrono::milliseconds kSendLimit{10000};

// Rounds up, so that 0.4 ms left gives 1 and not 0; rounding down would make the callers' loops
// poll without sleeping just before the deadline.
int MillisecondsUntil(Clock::time_point deadline) {
  auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > 1000000 ? 1000000 : static_cast<int>(ms);
}

// The characters are read as unsigned, so bytes from 0x80 up are copied as they are and do not
// count as control characters.
std::string Describe(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// A "*" at the end of `wanted` matches any rest, even an empty one: "NEWGROUPS *" accepts
// "NEWGROUPS " and whatever follows it, but not "NEWGROUPS", which is shorter than the prefix.
// Elsewhere "*" is an ordinary character.
bool LineMatches(const std::string& wanted, const std::string& got) {
  if (!wanted.empty() && wanted.back() == '*') {
    return got.compare(0, wanted.size() - 1, wanted, 0, wanted.size() - 1) == 0;
  }
  return wanted == got;
}

}  // namespace

namespace script {

ScriptStep Send(std::string bytes) {
  ScriptStep step;
  step.kind = ScriptStep::Kind::kSend;
  step.pieces.push_back(std::move(bytes));
  return step;
}

ScriptStep SendLine(std::string line) { return Send(std::move(line) + "\r\n"); }

// The pause falls between pieces, so three pieces give two pauses and a single piece none.
ScriptStep SendPieces(std::vector<std::string> pieces, std::chrono::milliseconds pause) {
  ScriptStep step;
  step.kind = ScriptStep::Kind::kSend;
  step.pieces = std::move(pieces);
  step.time = pause;
  return step;
}

ScriptStep Expect(std::string line, std::chrono::milliseconds limit) {
  ScriptStep step;
  step.kind = ScriptStep::Kind::kExpect;
  step.line = std::move(line);
  step.time = limit;
  return step;
}

ScriptStep ExpectAny(std::chrono::milliseconds limit) {
  ScriptStep step;
  step.kind = ScriptStep::Kind::kExpect;
  step.anyLine = true;
  step.time = limit;
  return step;
}

ScriptStep Silence(std::chrono::milliseconds time) {
  ScriptStep step;
  step.kind = ScriptStep::Kind::kSilence;
  step.time = time;
  return step;
}

ScriptStep Close() {
  ScriptStep step;
  step.kind = ScriptStep::Kind::kClose;
  return step;
}

// A step of `kind` that waits up to `limit` for the client.
ScriptStep Waiting(ScriptStep::Kind kind, std::chrono::milliseconds limit) {
  ScriptStep step;
  step.kind = kind;
  step.time = limit;
  return step;
}

ScriptStep Accept(std::chrono::milliseconds limit) {
  return Waiting(ScriptStep::Kind::kAccept, limit);
}

ScriptStep DropUntilClosed(std::chrono::milliseconds limit) {
  return Waiting(ScriptStep::Kind::kDropUntilClosed, limit);
}

std::vector<ScriptStep> ProgramStartup(const std::string& greeting) {
  return {SendLine(greeting),
          Expect("MODE READER"),
          SendLine("200 ok"),
          Expect("LIST"),
          Send("215 list follows\r\nmisc.test 0000000010 0000000001 y\r\n.\r\n"),
          Expect("NEWGROUPS *"),
          Send("231 new groups follow\r\n.\r\n")};
}

}  // namespace script

// With port 0 the system picks a free port, which getsockname then reads back for Address and
// ConnectClient. The thread starts last, when the descriptors it uses are set; a client may
// connect before it reaches accept, because the listening socket already queues connections.
ScriptedServer::ScriptedServer(std::vector<ScriptStep> steps, int port,
                               std::chrono::milliseconds firstConnectLimit)
    : steps_(std::move(steps)), firstConnectLimit_(Scaled(firstConnectLimit)) {
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
  }
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 8) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0 && wakeRead_ >= 0) {
      listenFd_ = fd;
      port_ = ntohs(addr.sin_port);
    } else {
      ::close(fd);
    }
  }
  // No thread runs in this case, so done_ is set here; otherwise WaitDone would sit out its whole
  // limit.
  if (listenFd_ < 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    errors_.push_back("cannot listen on 127.0.0.1");
    done_ = true;
    return;
  }
  thread_ = std::thread([this] { Run(); });
}

// The order matters: stop_ is set before the byte is written, so a woken thread sees it, and the
// descriptors are closed only after the join, because the thread polls them until then. The byte
// is not read back, so the pipe stays readable and each later poll returns at once too.
ScriptedServer::~ScriptedServer() {
  stop_ = true;
  if (wakeWrite_ >= 0) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &byte, 1);
  }
  if (thread_.joinable()) thread_.join();
  CloseClient();
  if (listenFd_ >= 0) ::close(listenFd_);
  if (wakeRead_ >= 0) ::close(wakeRead_);
  if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

std::string ScriptedServer::Address() const { return "127.0.0.1:" + std::to_string(port_); }

int ScriptedServer::ConnectClient() const { return ConnectToLoopback(port_); }

// Returns a connected, blocking socket that the caller must close, or -1 on failure.
int ConnectToLoopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::vector<std::string> ScriptedServer::Lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

// Counts the recorded lines, whether or not an expect step has taken them. A kDropUntilClosed step
// removes lines, so the count can also fall.
bool ScriptedServer::WaitForLines(size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, Scaled(limit), [&] { return lines_.size() >= count; });
}

// True means that the script has ended, not that it went well: done_ is also set when no client
// came. Errors tells the difference.
bool ScriptedServer::WaitDone(std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, Scaled(limit), [&] { return done_; });
}

std::vector<std::string> ScriptedServer::Errors() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return errors_;
}

int ScriptedServer::Connections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_;
}

void ScriptedServer::Run() {
  if (AcceptClient(firstConnectLimit_)) {
    // A failed step does not end the script; it leaves an error and the next step runs.
    for (size_t i = 0; i < steps_.size() && !stop_; ++i) RunStep(steps_[i]);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  changed_.notify_all();
  // Keep listening to the client (its QUIT, say) until it closes or the test ends.
  while (!stop_ && clientFd_ >= 0) {
    if (!ReceiveUntil(Clock::now() + std::chrono::seconds(1)) && clientFd_ < 0) break;
  }
}

void ScriptedServer::RunStep(const ScriptStep& step) {
  switch (step.kind) {
    case ScriptStep::Kind::kSend:
      for (size_t i = 0; i < step.pieces.size() && !stop_; ++i) {
        // Pauses and silences last as long as written, while the limits of expect, accept and drop
        // steps go through Scaled.
        if (i > 0) Pause(Clock::now() + step.time);
        if (!SendBytes(step.pieces[i])) {
          AddError("could not send " + Describe(step.pieces[i]));
          return;
        }
      }
      return;
    case ScriptStep::Kind::kExpect: {
      const std::string wanted = step.anyLine ? "any line" : Describe(step.line);
      const Clock::time_point deadline = Clock::now() + Scaled(step.time);
      for (;;) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // Recorded lines are looked at before the connection, so a line that came during an
          // earlier step, or just before the client closed, still counts. A line that does not
          // match is used up as well, which keeps later steps in line. The lock must be released
          // before ReceiveUntil, since RecordLine takes the same mutex.
          if (expected_ < lines_.size()) {
            const std::string got = lines_[expected_++];
            if (!step.anyLine && !LineMatches(step.line, got)) {
              errors_.push_back("expected " + wanted + ", received " + Describe(got));
            }
            return;
          }
        }
        if (stop_) return;
        if (clientFd_ < 0) {
          AddError("expected " + wanted + ", but the connection is closed");
          return;
        }
        // False can also mean a closed connection or a stop; only a passed deadline is reported
        // here, and the next turn of the loop handles the others.
        if (!ReceiveUntil(deadline) && Clock::now() >= deadline) {
          AddError("expected " + wanted + ", received nothing in time");
          return;
        }
      }
    }
    case ScriptStep::Kind::kSilence:
      Pause(Clock::now() + step.time);
      return;
    case ScriptStep::Kind::kClose:
      CloseClient();
      return;
    case ScriptStep::Kind::kAccept:
      // expected_ is not reset, so lines of the old connection that no step has taken come before
      // those of the new one.
      CloseClient();
      AcceptClient(Scaled(step.time));
      return;
    case ScriptStep::Kind::kDropUntilClosed: {
      const Clock::time_point deadline = Clock::now() + Scaled(step.time);
      while (!stop_ && clientFd_ >= 0 && Clock::now() < deadline) ReceiveUntil(deadline);
      // AddError locks mutex_ itself, so it has to come before the lock below.
      if (clientFd_ >= 0) AddError("the client did not close the connection in time");
      std::lock_guard<std::mutex> lock(mutex_);
      // Forgets the lines no step has taken: with expected_ at 2 and five lines recorded, the
      // first two stay and the next expect waits for a new line.
      lines_.resize(std::min(lines_.size(), expected_));
      return;
    }
  }
}

bool ScriptedServer::AcceptClient(std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  while (!stop_) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    int ready = ::poll(fds, 2, MillisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    if (fds[1].revents != 0) return false;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // A client that gave up before being accepted is no failure; the wait goes on for another
      // until the same deadline.
      if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
      break;
    }
    // Every piece of a reply leaves at once, so that pieces arrive as separately as written.
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    clientFd_ = fd;
    partial_.clear();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++connections_;
    }
    changed_.notify_all();
    return true;
  }
  if (!stop_) AddError("no client connected in time");
  return false;
}

void ScriptedServer::CloseClient() {
  if (clientFd_ < 0) return;
  // Send our end first and take what the client has already sent, so that closing does not
  // turn into a reset that destroys data still on its way to the client.
  ::shutdown(clientFd_, SHUT_WR);
  // A deadline of now takes only what has already arrived. The bound of 64 reads, at most 1 MiB,
  // keeps a client that never stops sending from holding up the close.
  for (int i = 0; i < 64 && ReceiveUntil(Clock::now()); ++i) {
  }
  // ReceiveUntil closes the socket itself when it meets the client's end, so it must not be closed
  // a second time.
  if (clientFd_ < 0) return;
  ::close(clientFd_);
  clientFd_ = -1;
  if (!partial_.empty()) RecordLine(std::move(partial_));
  partial_.clear();
}

// Does one successful read and returns true, even if it completed no line. False means time out,
// stop or a closed connection; callers tell the last by clientFd_ being -1. A deadline already
// past still takes data that is waiting.
bool ScriptedServer::ReceiveUntil(Clock::time_point deadline) {
  for (;;) {
    if (stop_ || clientFd_ < 0) return false;
    pollfd fds[2] = {{clientFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    int ready = ::poll(fds, 2, MillisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || fds[1].revents != 0) return false;
    char chunk[16384];
    ssize_t got = ::recv(clientFd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (got <= 0) {
      // The client closed (or reset) the connection.
      ::close(clientFd_);
      clientFd_ = -1;
      if (!partial_.empty()) RecordLine(std::move(partial_));
      partial_.clear();
      return false;
    }
    partial_.append(chunk, static_cast<size_t>(got));
    size_t start = 0;
    // "LIST\r\nQU" records "LIST" and keeps "QU" for the next read. A CR whose LF has not come yet
    // is kept the same way, so it is still stripped later.
    for (size_t lf; (lf = partial_.find('\n', start)) != std::string::npos; start = lf + 1) {
      // The test lf > start keeps an empty line from looking at the byte before its own start.
      size_t end = lf > start && partial_[lf - 1] == '\r' ? lf - 1 : lf;
      RecordLine(partial_.substr(start, end - start));
    }
    partial_.erase(0, start);
    if (partial_.size() > kLongestLine) {
      RecordLine(std::move(partial_));
      partial_.clear();
    }
    return true;
  }
}

// Goes on reading during the pause, so that lines are recorded and a closing client is noticed;
// the rest of the time is then spent waiting on the wake pipe.
void ScriptedServer::Pause(Clock::time_point deadline) {
  while (!stop_ && Clock::now() < deadline) {
    if (clientFd_ >= 0) {
      ReceiveUntil(deadline);
    } else {
      pollfd wake{wakeRead_, POLLIN, 0};
      if (::poll(&wake, 1, MillisecondsUntil(deadline)) > 0) return;
    }
  }
}

// True means the system has taken all the bytes, not that the client has read them. MSG_NOSIGNAL
// turns writing to a closed connection into an error instead of a SIGPIPE that could end the test
// program, and MSG_DONTWAIT leaves the waiting to poll, where the destructor can interrupt it.
bool ScriptedServer::SendBytes(const std::string& bytes) {
  if (clientFd_ < 0) return false;
  size_t sent = 0;
  Clock::time_point deadline = Clock::now() + kSendLimit;
  while (sent < bytes.size()) {
    if (stop_) return false;
    ssize_t n =
        ::send(clientFd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      deadline = Clock::now() + kSendLimit;
      continue;
    }
    if (n < 0 && (errno == EINTR)) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd fds[2] = {{clientFd_, POLLOUT, 0}, {wakeRead_, POLLIN, 0}};
      int ready = ::poll(fds, 2, MillisecondsUntil(deadline));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || fds[1].revents != 0) return false;
      continue;
    }
    return false;
  }
  return true;
}

void ScriptedServer::RecordLine(std::string line) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(std::move(line));
  }
  changed_.notify_all();
}

void ScriptedServer::AddError(std::string error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    errors_.push_back(std::move(error));
  }
  changed_.notify_all();
}
