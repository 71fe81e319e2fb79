// The one reader through which everything the news server sends is read: status lines and the
// multi-line blocks that follow some of them.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// How a read from the server ended.
enum class ReadStatus {
  kComplete,  // a whole line (ended by CR LF), or a whole block (through its "." line)
  kCut,       // the line reached the line limit without CR LF; its rest is the next line
  kTimedOut,  // the time limit ran out; whatever arrived was handed over
  kClosed,    // the server closed the connection; whatever arrived was handed over
  kError,     // no connection, or it failed; whatever arrived was handed over
  kTooLarge,  // a block outgrew the caller's bound; its rest was skipped through the "." line,
              // so the next read starts at the server's next reply
  kNoEnd,     // a block ran past the reader's hard bound without a "." line; the connection is
              // out of step and has to be replaced
};

// What ReadBlock hands over.
enum class BlockForm {
  kUnstuffed,  // each line with its CR LF, a doubled leading dot undone, the "." line left out
  kAsSent,     // every byte as the server sent it, the closing ".\r\n" included
};

class ByteStream;

// A buffered reader on one connection's byte stream. Bytes that arrive beyond the line or block asked
// for stay in the reader for its next call, so as long as every part of the program reads the
// connection through the same reader, nobody takes bytes that belong to someone else's reply.
// Waiting is done with poll() against a deadline. Not thread-safe: one exchange at a time, as the
// connection itself.
class LineReader {
 public:
  // Longest line taken from the connection, its CR LF included.
  static constexpr size_t kMaxLineBytes = 512;
  // Size of a buffer that holds any line NUL-terminated (the status line buffer of the session).
  static constexpr size_t kLineBufferSize = 516;
  // Hard bound for one multi-line block, skipped data included.
  static constexpr size_t kMaxBlockBytes = size_t{512} << 20;
  // How long a line may take from its start, and how long a block may stay silent.
  static constexpr std::chrono::milliseconds kDefaultTimeLimit{60000};

  explicit LineReader(int fd = -1, std::chrono::milliseconds timeLimit = kDefaultTimeLimit);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Reads from `stream` from now on (null for none), which stays the caller's; bytes buffered
  // from the old connection are dropped.
  void Attach(ByteStream* stream);
  // The same for a plain socket `fd` (-1 for none), which stays open when the reader goes.
  void Attach(int fd);
  // Drops every buffered byte, for example when the connection is about to be replaced.
  void Discard();
  // Hands over every buffered byte and drops it from the reader (a new layer of the stream
  // takes them as its first input).
  std::string TakeBuffered();
  int Fd() const;
  // Bytes received but not yet handed to a caller.
  size_t Buffered() const { return end_ - begin_; }

  void SetTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
  std::chrono::milliseconds TimeLimit() const { return timeLimit_; }
  // How long one whole block may take, however steadily it trickles in.
  static constexpr std::chrono::milliseconds kDefaultBlockTimeLimit{10 * 60 * 1000};
  void SetBlockTimeLimit(std::chrono::milliseconds limit) { blockTimeLimit_ = limit; }
  void SetMaxBlockBytes(size_t bytes) { maxBlockBytes_ = bytes; }
  size_t MaxBlockBytes() const { return maxBlockBytes_; }

  // Reads one line of at most kMaxLineBytes bytes (fewer if `outSize` - 1 is smaller) into `out`,
  // NUL-terminated, without its LF (the CR stays). A line ends at CR LF; a bare LF does not end
  // it. A longer line is cut and its rest is returned by the next call. The time limit counts
  // from the start of the call; when it runs out, or the connection ends, whatever arrived is
  // handed over. Returns the number of bytes taken from the connection for the line (0 to
  // kMaxLineBytes, CR LF included); `status`, when given, tells how the read ended.
  int ReadLine(char* out, size_t outSize, ReadStatus* status = nullptr);
  // The same with a time limit of its own for this one line (0 reads only what has arrived).
  int ReadLine(char* out, size_t outSize, std::chrono::milliseconds limit, ReadStatus* status);

  // Reads a multi-line block up to and including its "." line into `out` (replacing what it
  // held), in the form asked for. `out` may hold at most `maxBytes` bytes (capped at the hard
  // bound); a larger block keeps the lines that fit, skips the rest through its "." line and
  // reports kTooLarge. A block fails with kTimedOut when the server stays silent for the time
  // limit in the middle of it, or when the whole block takes longer than the block time limit.
  ReadStatus ReadBlock(std::string* out, size_t maxBytes = kMaxBlockBytes,
                       BlockForm form = BlockForm::kUnstuffed);

  // Sends every byte of `bytes` on `fd`, coping with partial sends and interrupted calls and
  // never raising SIGPIPE. Fails when the connection fails or accepts nothing for `limit`.
  static bool SendAll(int fd, std::string_view bytes,
                      std::chrono::milliseconds limit = kDefaultTimeLimit);

 private:
  // Waits until more bytes arrive or `deadline` passes, and appends what came to the buffer.
  ReadStatus Fill(std::chrono::steady_clock::time_point deadline);
  // Hands `textBytes` bytes to `out` as text and takes `takenBytes` from the buffer.
  void TakeLine(char* out, size_t textBytes, size_t takenBytes);

  ByteStream* stream_ = nullptr;
  std::unique_ptr<ByteStream> ownStream_;  // the plain socket given as a descriptor
  std::chrono::milliseconds timeLimit_;
  size_t maxBlockBytes_ = kMaxBlockBytes;
  std::chrono::milliseconds blockTimeLimit_ = kDefaultBlockTimeLimit;
  std::vector<char> buffer_;
  size_t begin_ = 0;           // first byte not yet handed over
  size_t end_ = 0;             // one past the last byte received
  bool closed_ = false;        // the server closed this connection
};
