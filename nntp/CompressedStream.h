// The COMPRESS DEFLATE layer (RFC 8054): everything after the server's 206 answer travels as
// one raw deflate stream in each direction. Wraps the stream beneath (plain or TLS).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "nntp/ByteStream.h"

class CompressedStream : public ByteStream {
 public:
  // `alreadyReceived`: bytes that came from `inner` after the 206 line and were read already
  // (they are the compressed stream's first bytes).
  CompressedStream(std::unique_ptr<ByteStream> inner, std::string alreadyReceived);
  ~CompressedStream() override;
  CompressedStream(const CompressedStream&) = delete;
  CompressedStream& operator=(const CompressedStream&) = delete;

  // False when zlib could not be set up (the stream is then unusable).
  bool Ready() const;

  int Fd() const override { return inner_->Fd(); }
  bool HasPending() const override;
  ssize_t Receive(char* into, size_t capacity) override;
  bool Send(std::string_view bytes, std::chrono::milliseconds limit) override;
  void SendAtOnce() override { inner_->SendAtOnce(); }

  // Bytes received compressed and handed over inflated, so far.
  unsigned long long CompressedIn() const { return compressedIn_; }
  unsigned long long InflatedOut() const { return inflatedOut_; }

  struct State;  // the zlib streams; opaque outside CompressedStream.cpp

 private:
  std::unique_ptr<ByteStream> inner_;
  std::unique_ptr<State> state_;
  std::vector<char> input_;  // compressed bytes received, [inputBegin_, inputEnd_) not inflated
  size_t inputBegin_ = 0;
  size_t inputEnd_ = 0;
  bool outputFull_ = false;  // the last inflate filled the caller's buffer: more may be inside
  bool ended_ = false;       // the server's deflate stream ended or failed
  bool failed_ = false;
  unsigned long long compressedIn_ = 0;
  unsigned long long inflatedOut_ = 0;
};
