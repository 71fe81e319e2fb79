// A server's side of a connection for the harnesses that talk to one: its bytes, a few at a
// time, then the end of the connection. Whatever the program sends is taken and forgotten. The
// descriptor is the read end of a pipe that always has a byte waiting, so that every wait for
// the server is over at once.
#pragma once

#include <string_view>

#include "nntp/ByteStream.h"

class NewsConnection;

class ReplayStream : public ByteStream {
 public:
  explicit ReplayStream(std::string_view bytes);
  ~ReplayStream() override;
  int Fd() const override { return ends_[0]; }
  bool HasPending() const override { return at_ < bytes_.size(); }
  ssize_t Receive(char* into, size_t capacity) override;
  bool Send(std::string_view, std::chrono::milliseconds) override { return true; }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
  int ends_[2] = {-1, -1};
};

// Makes `connection` read `bytes` as its server's, with time limits so short that nothing a
// harness does waits for long.
void ReplayServer(NewsConnection& connection, std::string_view bytes);
