// Everything the server sends goes through the line reader. Here a server sends the input's
// bytes over a socket pair and closes; the reader's lines and blocks, read in the order the
// input's first bytes choose, are checked against a plain reading of the same bytes: a line ends
// at its first CR LF or is cut at the limit, a block ends at its "." line, keeps the whole lines
// that fit its bound, and the next read starts where the last one stopped.
//
// Input: byte 0 chooses the reader's hard block bound, bytes 1 to 7 are the reads, repeated; the
// rest is what the server sends.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "nntp/LineReader.h"

namespace {

constexpr size_t kHeaderBytes = 8;
// Stays below the reader's buffer, so that the bytes arrive in one receive.
constexpr size_t kMaxSentBytes = 60000;
constexpr int kMaxReads = 48;
constexpr std::string_view kEndLine = ".\r\n";

// The bytes a server sent and closed after, read the plain way.
struct PlainReading {
  std::string_view data;
  size_t pos = 0;
  size_t maxBlockBytes = LineReader::kMaxBlockBytes;

  ReadStatus ReadLine(size_t outSize, std::string_view* text) {
    const size_t maxLine = std::min(LineReader::kMaxLineBytes, outSize - 1);
    const std::string_view rest = data.substr(pos);
    const size_t held = std::min(rest.size(), maxLine);
    for (size_t i = 1; i < held; ++i) {
      if (rest[i] == '\n' && rest[i - 1] == '\r') {
        *text = rest.substr(0, i);
        pos += i + 1;
        return ReadStatus::kComplete;
      }
    }
    *text = rest.substr(0, held);
    pos += held;
    return held == maxLine ? ReadStatus::kCut : ReadStatus::kClosed;
  }

  ReadStatus ReadBlock(size_t maxBytes, BlockForm form, std::string* out) {
    maxBytes = std::min(maxBytes, maxBlockBytes);
    out->clear();
    bool tooLarge = false;
    size_t taken = 0;
    for (;;) {
      const std::string_view rest = data.substr(pos);
      if (rest.substr(0, 3) == kEndLine) {
        pos += 3;
        if (form == BlockForm::kAsSent && !tooLarge) {
          if (out->size() + 3 > maxBytes) {
            tooLarge = true;
          } else {
            out->append(kEndLine);
          }
        }
        return tooLarge ? ReadStatus::kTooLarge : ReadStatus::kComplete;
      }
      // Nothing more, or the start of an end line that never came.
      if (rest.size() < 3 && kEndLine.substr(0, rest.size()) == rest) return ReadStatus::kClosed;
      size_t end = rest.size();
      for (size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] == '\n' && rest[i - 1] == '\r') {
          end = i + 1;
          break;
        }
      }
      std::string_view line = rest.substr(0, end);
      if (form == BlockForm::kUnstuffed && line[0] == '.') line.remove_prefix(1);
      pos += end;
      taken += end;
      if (!tooLarge) {
        if (out->size() + line.size() > maxBytes) {
          tooLarge = true;
        } else {
          out->append(line);
        }
      }
      if (tooLarge && taken > maxBlockBytes) return ReadStatus::kNoEnd;
    }
  }
};

struct SocketPair {
  SocketPair() {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) fds[0] = fds[1] = -1;
  }
  ~SocketPair() {
    for (int fd : fds) {
      if (fd >= 0) close(fd);
    }
  }
  int fds[2];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < kHeaderBytes) return 0;
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  std::string_view sent = input.substr(kHeaderBytes, kMaxSentBytes);

  SocketPair pair;
  FUZZ_CHECK(pair.fds[0] >= 0);
  ssize_t wrote = sent.empty() ? 0 : send(pair.fds[0], sent.data(), sent.size(), MSG_DONTWAIT);
  FUZZ_CHECK(wrote >= 0);
  sent = sent.substr(0, static_cast<size_t>(wrote));
  shutdown(pair.fds[0], SHUT_WR);

  LineReader reader(pair.fds[1], std::chrono::milliseconds(200));
  PlainReading plain{sent};
  if (bytes[0] != 0) {
    plain.maxBlockBytes = size_t{bytes[0]} * 16;
    reader.SetMaxBlockBytes(plain.maxBlockBytes);
  }

  std::string block, plainBlock;
  for (int read = 0; read < kMaxReads; ++read) {
    const uint8_t op = bytes[1 + read % (kHeaderBytes - 1)];
    const size_t param = op >> 2;
    if ((op & 3) == 1 || (op & 3) == 2) {
      const BlockForm form = (op & 3) == 1 ? BlockForm::kUnstuffed : BlockForm::kAsSent;
      const size_t maxBytes = param == 0 ? LineReader::kMaxBlockBytes : param * 8;
      const ReadStatus status = reader.ReadBlock(&block, maxBytes, form);
      const ReadStatus expected = plain.ReadBlock(maxBytes, form, &plainBlock);
      FUZZ_CHECK(status == expected);
      FUZZ_CHECK(block == plainBlock);
      FUZZ_CHECK(block.size() <= std::min(maxBytes, plain.maxBlockBytes));
    } else {
      // Buffers from one byte up, and the session's own size.
      const size_t outSize = param >= 32 ? LineReader::kLineBufferSize : param + 1;
      std::unique_ptr<char[]> out(new char[outSize]);
      ReadStatus status;
      const int taken = reader.ReadLine(out.get(), outSize, &status);
      std::string_view text;
      const ReadStatus expected = plain.ReadLine(outSize, &text);
      FUZZ_CHECK(status == expected);
      const size_t expectedTaken = text.size() + (expected == ReadStatus::kComplete ? 1 : 0);
      FUZZ_CHECK(taken >= 0 && static_cast<size_t>(taken) == expectedTaken);
      FUZZ_CHECK(static_cast<size_t>(taken) <= LineReader::kMaxLineBytes);
      FUZZ_CHECK(text.size() < outSize && out[text.size()] == '\0');
      FUZZ_CHECK(std::memcmp(out.get(), text.data(), text.size()) == 0);
    }
    FUZZ_CHECK(reader.Buffered() <= sent.size() - plain.pos);
    if (plain.pos == sent.size()) break;
  }
  return 0;
}
