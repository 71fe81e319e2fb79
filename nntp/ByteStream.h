// The bytes between the program and the news server: a plain TCP socket, with TLS
// (nntp/TlsStream.h) and COMPRESS DEFLATE (nntp/CompressedStream.h) as further ByteStreams
// layered over it on the same descriptor, so the line reader and the connection above it never
// learn which one they talk through.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string_view>

class ByteStream {
 public:
  // What Receive found besides bytes.
  static constexpr ssize_t kNothingYet = -1;  // no byte has arrived; wait on Fd() and try again
  static constexpr ssize_t kFailed = -2;      // the connection failed

  virtual ~ByteStream() = default;

  // The descriptor to wait on until bytes can be received.
  virtual int Fd() const = 0;
  // Whether bytes are waiting inside the stream itself (decoded, not yet handed over), so that
  // a wait on Fd() could sleep although there is something to take.
  virtual bool HasPending() const { return false; }
  // Takes up to `capacity` bytes of what has arrived, without waiting: the count, 0 when the
  // server closed the connection, kNothingYet or kFailed.
  virtual ssize_t Receive(char* into, size_t capacity) = 0;
  // Sends every byte, coping with partial sends; false when the connection fails or accepts
  // nothing for `limit`.
  virtual bool Send(std::string_view bytes, std::chrono::milliseconds limit) = 0;
  // Sends commands as soon as they are written instead of gathering small ones (pipelined
  // XOVER batches); layers pass it down to the socket.
  virtual void SendAtOnce() {}
};

// A plain TCP (or any stream) socket. Before every receive it asks again for prompt
// acknowledgements: the kernel clears TCP_QUICKACK on its own, and a server with a small send
// buffer otherwise waits for a delayed acknowledgement on every segment of a long answer.
class PlainSocketStream : public ByteStream {
 public:
  // `owned`: whether the stream closes `fd` when it goes.
  PlainSocketStream(int fd, bool owned);
  ~PlainSocketStream() override;
  PlainSocketStream(const PlainSocketStream&) = delete;
  PlainSocketStream& operator=(const PlainSocketStream&) = delete;

  int Fd() const override { return fd_; }
  ssize_t Receive(char* into, size_t capacity) override;
  bool Send(std::string_view bytes, std::chrono::milliseconds limit) override;

  void SendAtOnce() override;

 private:
  int fd_;
  bool owned_;
  bool quickAckWorks_ = true;  // false after TCP_QUICKACK was refused (not a TCP socket)
};
