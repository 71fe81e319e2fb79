#include "nntp/CompressedStream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

// How this works: received bytes gather in `input_` and are inflated straight into the reader's
// buffer. One receive from beneath may hold more than one call's worth of output, so the layer
// reports HasPending while unread input remains or the last call filled its buffer, and the
// reader does not sleep on the socket while output is waiting here. Each Send is deflated and
// flushed (Z_SYNC_FLUSH) at once, so that every command reaches the server whole.

namespace {

constexpr size_t kInputSize = 64 * 1024;
// Raw deflate, no zlib or gzip wrapper, the largest window.
constexpr int kRawWindowBits = -15;

}  // namespace

struct CompressedStream::State {
  z_stream inflater{};
  z_stream deflater{};
  bool inflaterReady = false;
  bool deflaterReady = false;
  ~State() {
    if (inflaterReady) inflateEnd(&inflater);
    if (deflaterReady) deflateEnd(&deflater);
  }
};

CompressedStream::CompressedStream(std::unique_ptr<ByteStream> inner, std::string alreadyReceived)
    : inner_(std::move(inner)), state_(std::make_unique<State>()) {
  input_.resize(std::max(kInputSize, alreadyReceived.size()));
  std::memcpy(input_.data(), alreadyReceived.data(), alreadyReceived.size());
  inputEnd_ = alreadyReceived.size();
  compressedIn_ = alreadyReceived.size();
  state_->inflaterReady = inflateInit2(&state_->inflater, kRawWindowBits) == Z_OK;
  state_->deflaterReady = deflateInit2(&state_->deflater, Z_DEFAULT_COMPRESSION, Z_DEFLATED,
                                       kRawWindowBits, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

CompressedStream::~CompressedStream() = default;

bool CompressedStream::Ready() const {
  return inner_ != nullptr && state_->inflaterReady && state_->deflaterReady;
}

bool CompressedStream::HasPending() const {
  if (failed_) return false;
  return inputBegin_ < inputEnd_ || outputFull_ || inner_->HasPending();
}

ssize_t CompressedStream::Receive(char* into, size_t capacity) {
  if (!Ready() || failed_) return kFailed;
  if (capacity == 0) return kNothingYet;
  for (;;) {
    if (inputBegin_ == inputEnd_ && !outputFull_) {
      if (ended_) return 0;
      inputBegin_ = inputEnd_ = 0;
      ssize_t got = inner_->Receive(input_.data(), input_.size());
      if (got <= 0) return got == 0 ? 0 : got;
      inputEnd_ = static_cast<size_t>(got);
      compressedIn_ += static_cast<unsigned long long>(got);
    }
    z_stream& z = state_->inflater;
    z.next_in = reinterpret_cast<Bytef*>(input_.data() + inputBegin_);
    z.avail_in = static_cast<uInt>(inputEnd_ - inputBegin_);
    z.next_out = reinterpret_cast<Bytef*>(into);
    z.avail_out = static_cast<uInt>(std::min<size_t>(capacity, 1u << 30));
    const uInt offered = z.avail_out;
    const uInt available = z.avail_in;
    int rc = inflate(&z, Z_SYNC_FLUSH);
    inputBegin_ = inputEnd_ - z.avail_in;
    const size_t produced = offered - z.avail_out;
    outputFull_ = z.avail_out == 0;
    if (rc == Z_STREAM_END) {
      // The server ended its stream: nothing follows but the connection's close.
      ended_ = true;
      inputBegin_ = inputEnd_;
      outputFull_ = false;
    } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
      failed_ = true;
      if (produced == 0) return kFailed;
    }
    if (produced > 0) {
      inflatedOut_ += produced;
      return static_cast<ssize_t>(produced);
    }
    if (ended_) return 0;
    if (available > 0 && z.avail_in == available) {
      // Input that inflate cannot take is no deflate stream.
      failed_ = true;
      return kFailed;
    }
    // Only part of a deflate block so far: wait for more from beneath.
    outputFull_ = false;
    if (inputBegin_ == inputEnd_ && !inner_->HasPending()) return kNothingYet;
  }
}

bool CompressedStream::Send(std::string_view bytes, std::chrono::milliseconds limit) {
  if (!Ready() || failed_) return false;
  z_stream& z = state_->deflater;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char chunk[16384];
  do {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    if (deflate(&z, Z_SYNC_FLUSH) == Z_STREAM_ERROR) return false;
    out.append(chunk, sizeof chunk - z.avail_out);
  } while (z.avail_out == 0);
  return inner_->Send(out, limit);
}
