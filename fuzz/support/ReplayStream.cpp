/*
 * Feeds a fixed run of bytes to a NewsConnection; the stream only views them, so the caller's
 * buffer must outlive it.
 */
#include "fuzz/support/ReplayStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "fuzz/support/FuzzCheck.h"
#include "nntp/NewsConnection.h"

ReplayStream::ReplayStream(std::string_view bytes) : bytes_(bytes) {
  if (pipe2(ends_, O_CLOEXEC) == 0) {
    FUZZ_CHECK(write(ends_[1], "x", 1) == 1);
  }
}

ReplayStream::~ReplayStream() {
  close(ends_[0]);
  close(ends_[1]);
}

// Given room, the first piece is 1 byte, the next 1 + 7919 % 1500 = 420. The pipe's own byte is
// left unread, which keeps the descriptor readable.
ssize_t ReplayStream::Receive(char* into, size_t capacity) {
  if (at_ >= bytes_.size()) return 0;
  // Pieces of varying size, as a network would cut them.
  size_t piece = std::min({capacity, bytes_.size() - at_, size_t{1} + (at_ * 7919) % 1500});
  std::copy_n(bytes_.data() + at_, piece, into);
  at_ += piece;
  return static_cast<ssize_t>(piece);
}

void ReplayServer(NewsConnection& connection, std::string_view bytes) {
  connection.SetTimeLimit(std::chrono::milliseconds(20));
  connection.SetBlockTimeLimit(std::chrono::milliseconds(200));
  connection.Adopt(std::make_unique<ReplayStream>(bytes));
}
