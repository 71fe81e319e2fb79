/*
 * Wraps one socket descriptor: Receive never waits and reports an empty socket as a code, while
 * Send may wait inside LineReader::SendAll.
 */
#include "nntp/ByteStream.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "nntp/LineReader.h"

PlainSocketStream::PlainSocketStream(int fd, bool owned) : fd_(fd), owned_(owned) {}

PlainSocketStream::~PlainSocketStream() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

ssize_t PlainSocketStream::Receive(char* into, size_t capacity) {
  if (fd_ < 0) return kFailed;
  if (quickAckWorks_) {
    int on = 1;
    // Only an error that says the option is unsupported ends the attempts; after another failure
    // the next Receive tries again.
    if (::setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on) != 0 &&
        (errno == EOPNOTSUPP || errno == ENOPROTOOPT)) {
      quickAckWorks_ = false;
    }
  }
  for (;;) {
    ssize_t got = ::recv(fd_, into, capacity, MSG_DONTWAIT);
    // A zero capacity could also give 0 here and look like a close, so callers must offer room.
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return kNothingYet;
    return kFailed;
  }
}

bool PlainSocketStream::Send(std::string_view bytes, std::chrono::milliseconds limit) {
  return LineReader::SendAll(fd_, bytes, limit);
}

void PlainSocketStream::SendAtOnce() {
  int on = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}
