#include "nntp/LineReader.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "nntp/ByteStream.h"

// How this works: the reader keeps one buffer of received bytes, [begin_, end_). A read asks the
// kernel for whatever has arrived (up to the free space), so one receive call usually brings
// many lines; the lines are then handed out one by one from the buffer. Nothing is ever read
// past what the buffer can hold, and nothing in the buffer is lost between calls, which is what
// lets a status line and the block after it, or two replies in one segment, be read by different
// callers in turn.

namespace {

constexpr size_t kBufferSize = 64 * 1024;

using Clock = std::chrono::steady_clock;

// Milliseconds until `deadline`, rounded up so that poll() never wakes a little early and spins.
int MillisecondsUntil(Clock::time_point deadline) {
  auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > 1000000 ? 1000000 : static_cast<int>(ms);
}

// Index of the LF of the first CR LF in p[from, size), or size when there is none. `crBefore`
// tells whether the byte just before p[0] was a CR.
size_t FindLineEnd(const char* p, size_t from, size_t size, bool crBefore) {
  size_t i = from;
  while (i < size) {
    const void* hit = std::memchr(p + i, '\n', size - i);
    if (hit == nullptr) return size;
    i = static_cast<const char*>(hit) - p;
    if (i > 0 ? p[i - 1] == '\r' : crBefore) return i;
    ++i;
  }
  return size;
}

}  // namespace

LineReader::LineReader(int fd, std::chrono::milliseconds timeLimit)
    : timeLimit_(timeLimit), buffer_(kBufferSize) {
  Attach(fd);
}

LineReader::~LineReader() = default;

void LineReader::Attach(ByteStream* stream) {
  Discard();
  stream_ = stream;
  if (ownStream_.get() != stream) ownStream_.reset();
  closed_ = false;
}

void LineReader::Attach(int fd) {
  std::unique_ptr<ByteStream> plain;
  if (fd >= 0) plain = std::make_unique<PlainSocketStream>(fd, false);
  Attach(plain.get());
  ownStream_ = std::move(plain);
}

std::string LineReader::TakeBuffered() {
  std::string bytes(buffer_.data() + begin_, end_ - begin_);
  Discard();
  return bytes;
}

int LineReader::Fd() const { return stream_ ? stream_->Fd() : -1; }

void LineReader::Discard() {
  begin_ = 0;
  end_ = 0;
}

ReadStatus LineReader::Fill(Clock::time_point deadline) {
  if (end_ == buffer_.size() && begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) return ReadStatus::kError;  // callers never fill a full buffer
  for (;;) {
    if (closed_) return ReadStatus::kClosed;
    if (stream_ == nullptr || stream_->Fd() < 0) return ReadStatus::kError;
    if (!stream_->HasPending()) {
      pollfd pfd{stream_->Fd(), POLLIN, 0};
      int ready = ::poll(&pfd, 1, MillisecondsUntil(deadline));
      if (ready < 0) {
        if (errno == EINTR) continue;
        return ReadStatus::kError;
      }
      if (ready == 0) return ReadStatus::kTimedOut;
    }
    ssize_t got = stream_->Receive(buffer_.data() + end_, buffer_.size() - end_);
    if (got > 0) {
      end_ += static_cast<size_t>(got);
      return ReadStatus::kComplete;
    }
    if (got == 0) {
      closed_ = true;
      return ReadStatus::kClosed;
    }
    if (got == ByteStream::kNothingYet) {
      if (Clock::now() >= deadline) return ReadStatus::kTimedOut;
      continue;
    }
    return ReadStatus::kError;
  }
}

void LineReader::TakeLine(char* out, size_t textBytes, size_t takenBytes) {
  std::memcpy(out, buffer_.data() + begin_, textBytes);
  out[textBytes] = '\0';
  begin_ += takenBytes;
  if (begin_ == end_) begin_ = end_ = 0;
}

int LineReader::ReadLine(char* out, size_t outSize, ReadStatus* status) {
  return ReadLine(out, outSize, timeLimit_, status);
}

int LineReader::ReadLine(char* out, size_t outSize, std::chrono::milliseconds limit,
                         ReadStatus* status) {
  ReadStatus ignored;
  if (status == nullptr) status = &ignored;
  if (out == nullptr || outSize == 0) {
    *status = ReadStatus::kError;
    return 0;
  }
  const size_t maxLine = std::min(kMaxLineBytes, outSize - 1);
  const Clock::time_point deadline = Clock::now() + limit;
  size_t scanned = 0;  // bytes of the line already searched for CR LF
  for (;;) {
    const size_t held = std::min(end_ - begin_, maxLine);
    const char* p = buffer_.data() + begin_;
    size_t lf = FindLineEnd(p, scanned, held, false);
    if (lf < held) {
      TakeLine(out, lf, lf + 1);
      *status = ReadStatus::kComplete;
      return static_cast<int>(lf + 1);
    }
    scanned = held;
    if (held == maxLine) {
      TakeLine(out, maxLine, maxLine);
      *status = ReadStatus::kCut;
      return static_cast<int>(maxLine);
    }
    ReadStatus filled = Fill(deadline);
    if (filled != ReadStatus::kComplete) {
      TakeLine(out, held, held);
      *status = filled;
      return static_cast<int>(held);
    }
  }
}

ReadStatus LineReader::ReadBlock(std::string* out, size_t maxBytes, BlockForm form) {
  if (out == nullptr) return ReadStatus::kError;
  out->clear();
  maxBytes = std::min(maxBytes, maxBlockBytes_);
  const Clock::time_point blockDeadline = Clock::now() + blockTimeLimit_;
  size_t taken = 0;      // bytes of the block taken from the connection
  size_t lineStart = 0;  // size of `out` where the current line began
  bool atLineStart = true;
  bool crBefore = false;  // the last byte taken of the current line was a CR
  bool tooLarge = false;  // nothing more is stored; the rest is skipped to the "." line
  for (;;) {
    size_t held = end_ - begin_;
    const char* p = buffer_.data() + begin_;
    if (held > 0 && atLineStart && p[0] == '.') {
      // Up to three bytes tell the end line ".\r\n" from a line that starts with a dot.
      static constexpr char kEndLine[] = ".\r\n";
      size_t look = std::min<size_t>(held, 3);
      if (std::memcmp(p, kEndLine, look) == 0) {
        if (look == 3) {
          if (form == BlockForm::kAsSent && !tooLarge) {
            if (out->size() + 3 > maxBytes) {
              // The lines before it fit whole and stay; only the end line does not.
              tooLarge = true;
            } else {
              out->append(kEndLine, 3);
            }
          }
          begin_ += 3;
          if (begin_ == end_) begin_ = end_ = 0;
          return tooLarge ? ReadStatus::kTooLarge : ReadStatus::kComplete;
        }
        held = 0;  // a prefix of the end line: wait for the rest
      } else {
        lineStart = out->size();
        atLineStart = false;
        crBefore = false;
        if (form == BlockForm::kUnstuffed) {
          ++begin_;
          ++taken;
          continue;
        }
      }
    }
    if (held == 0) {
      const Clock::time_point now = Clock::now();
      if (now >= blockDeadline) return ReadStatus::kTimedOut;
      ReadStatus filled = Fill(std::min(now + timeLimit_, blockDeadline));
      if (filled != ReadStatus::kComplete) return filled;
      continue;
    }
    if (atLineStart) {
      lineStart = out->size();
      atLineStart = false;
      crBefore = false;
    }
    size_t lf = FindLineEnd(p, 0, held, crBefore);
    size_t take = lf < held ? lf + 1 : held;
    if (!tooLarge) {
      if (out->size() + take > maxBytes) {
        out->resize(lineStart);
        tooLarge = true;
      } else {
        try {
          out->append(p, take);
        } catch (const std::bad_alloc&) {
          out->resize(lineStart);
          tooLarge = true;
        }
      }
    }
    crBefore = p[take - 1] == '\r';
    atLineStart = lf < held;
    begin_ += take;
    if (begin_ == end_) begin_ = end_ = 0;
    taken += take;
    if (tooLarge && taken > maxBlockBytes_) return ReadStatus::kNoEnd;
  }
}

bool LineReader::SendAll(int fd, std::string_view bytes, std::chrono::milliseconds limit) {
  if (fd < 0) return false;
  size_t sent = 0;
  Clock::time_point deadline = Clock::now() + limit;
  while (sent < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      deadline = Clock::now() + limit;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd pfd{fd, POLLOUT, 0};
      int ready = ::poll(&pfd, 1, MillisecondsUntil(deadline));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      continue;
    }
    return false;
  }
  return true;
}
