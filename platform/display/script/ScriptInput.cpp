/*
 * Feeds a stream buffer from a descriptor while a private pipe lets another thread end a blocking
 * wait. Interrupt sets the flag before it writes the wake byte, and underflow tests both around
 * its poll. The byte is never drained, so later waits would end at once too.
 */
#include "platform/display/script/ScriptInput.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace display {

ScriptInput::ScriptInput(int fd) : fd_(fd) {
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

ScriptInput::~ScriptInput() {
  for (int end : wake_) {
    if (end >= 0) close(end);
  }
}

void ScriptInput::Interrupt() {
  interrupted_ = true;
  const char wake = 1;
  if (wake_[1] >= 0) {
    ssize_t ignored = write(wake_[1], &wake, 1);
    (void)ignored;
  }
}

// The reader is handed one line at a time, so that an interruption is seen before the next line
// even when more were read at once.
ScriptInput::int_type ScriptInput::underflow() {
  while (!interrupted_.load()) {
    if (pending_ < filled_) {
      char* line = buffer_ + pending_;
      char* end = buffer_ + filled_;
      char* lineEnd = std::find(line, end, '\n');
      // The newline goes out with its line: "a\nbc" gives "a\n", then "bc", and getline calls
      // again for the rest.
      if (lineEnd != end) ++lineEnd;
      pending_ = static_cast<size_t>(lineEnd - buffer_);
      setg(line, line, lineEnd);
      return traits_type::to_int_type(*gptr());
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return traits_type::eof();
    }
    if (fds[1].revents != 0 || interrupted_.load()) break;
    // A hang-up without POLLIN still reaches read, which reports the end.
    if (fds[0].revents == 0) continue;
    ssize_t got = read(fd_, buffer_, sizeof buffer_);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return traits_type::eof();
    pending_ = 0;
    filled_ = static_cast<size_t>(got);
  }
  return traits_type::eof();
}

}  // namespace display
