/*
 * Relays one client connection to a server on loopback and keeps back the first line the server
 * sends after a posted article. The constructor listens before it starts the thread, so the port
 * is known as soon as the object exists. Run reads both sockets and gives the bytes to FromClient
 * or FromServer on that one thread, so the line buffers and posting flags need no lock; held_ and
 * heldLine_ go to the waiting test under mutex_. The destructor wakes the thread through a pipe
 * and joins it before closing the descriptors it polls.
 */
#include "tests/support/AnswerHoldingRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/ScriptedServer.h"
#include "tests/support/TimeScale.h"

namespace {

constexpr int kAcceptLimitMs = 120000;

bool SendAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

AnswerHoldingRelay::AnswerHoldingRelay(int serverPort) : serverPort_(serverPort) {
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  // sin_port stays 0, so the kernel picks a free port, and getsockname below reads it back.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    ::close(fd);
    return;
  }
  // Set only once every step has succeeded: after an early return it is still -1, Listening() is
  // false and there is no thread to join.
  listenFd_ = fd;
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Run(); });
}

AnswerHoldingRelay::~AnswerHoldingRelay() {
  if (wakeWrite_ >= 0) {
    const char byte = 1;
    (void)!::write(wakeWrite_, &byte, 1);
  }
  if (thread_.joinable()) thread_.join();
  for (int fd : {listenFd_, wakeRead_, wakeWrite_}) {
    if (fd >= 0) ::close(fd);
  }
}

std::string AnswerHoldingRelay::Address() const { return "127.0.0.1:" + std::to_string(port_); }

bool AnswerHoldingRelay::WaitHeld(std::chrono::milliseconds limit, std::string* line) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!changed_.wait_for(lock, Scaled(limit), [this] { return held_; })) return false;
  *line = heldLine_;
  return true;
}

void AnswerHoldingRelay::FromClient(const char* bytes, size_t size, int server) {
  // Sending before scanning loses no answer, since this same thread reads the server's reply only
  // after the scan has set articleSent_.
  SendAll(server, bytes, size);
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] != '\n') {
      // The cap bounds memory on long lines; a line cut at 4096 characters can match neither
      // "POST" nor ".".
      if (clientLine_.size() < 4096) clientLine_ += bytes[i];
      continue;
    }
    if (!clientLine_.empty() && clientLine_.back() == '\r') clientLine_.pop_back();
    // posting_ keeps a body line that reads "POST" from counting as a command. Body lines that
    // begin with a dot travel with it doubled, so a lone "." is the article's end.
    if (!posting_ && clientLine_ == "POST") {
      posting_ = true;
    } else if (posting_ && clientLine_ == ".") {
      posting_ = false;
      articleSent_ = true;
    }
    clientLine_.clear();
  }
}

void AnswerHoldingRelay::FromServer(const char* bytes, size_t size, int client) {
  if (!articleSent_) {
    SendAll(client, bytes, size);
    return;
  }
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] != '\n') {
      // A line may come in several reads, so its start stays in serverLine_ until the LF arrives.
      serverLine_ += bytes[i];
      continue;
    }
    if (!serverLine_.empty() && serverLine_.back() == '\r') serverLine_.pop_back();
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the first line is kept. A later call may get here again, and must not change what
    // WaitHeld hands out.
    if (!held_) {
      held_ = true;
      heldLine_ = serverLine_;
      changed_.notify_all();
    }
    return;  // nothing after it goes to the client either
  }
}

void AnswerHoldingRelay::Run() {
  pollfd waiting[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  if (::poll(waiting, 2, kAcceptLimitMs * TestTimeScale()) <= 0 || waiting[1].revents != 0) return;
  const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  const int server = ConnectToLoopback(serverPort_);
  if (server < 0) {
    ::close(client);
    return;
  }
  char buffer[65536];
  for (;;) {
    pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[2].revents != 0) break;
    // Testing for any event, not just POLLIN, lets a hangup or error reach recv, whose result of 0
    // or less ends the relay for both sides.
    if (fds[0].revents != 0) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      FromClient(buffer, static_cast<size_t>(n), server);
    }
    if (fds[1].revents != 0) {
      const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      FromServer(buffer, static_cast<size_t>(n), client);
    }
  }
  ::close(server);
  ::close(client);
}
