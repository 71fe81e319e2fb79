// How the scan works: the LFs of each 64 bytes are found at once as a bit mask (SSE2 where the
// machine has it); a block's LFs only move the line count on, except the one that ends a
// Message-ID line, after which the flag line's two bytes are looked at. A record is known whole
// when the next record's Message-ID line ends, or when the line count has gone past its end at
// the end of a piece; its flag is counted, and marked, only then.
#include "index/ReadFlagScanner.h"

#include "index/GroupFile.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A bit for each LF of the 64 bytes at `p`.
inline uint64_t LineFeeds(const char* p) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    mask |=
        static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf))))
        << (16 * i);
  }
  return mask;
#else
  uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) mask |= static_cast<uint64_t>(p[i] == '\n') << i;
  return mask;
#endif
}

// The set bits of `x`, without needing the machine's own instruction.
inline unsigned BitCount(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ULL);
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<unsigned>((x * 0x0101010101010101ULL) >> 56);
}

}  // namespace

std::vector<uint64_t> ReadFlagScanner::TakeLateFlags() {
  std::vector<uint64_t> late;
  late.swap(late_);
  return late;
}

inline void ReadFlagScanner::Commit(char* writable) {
  recordOpen_ = false;
  ++records_;
  if (!flagUnread_) return;
  ++unread_;
  if (writable == nullptr) return;
  if (flagLineAt_ >= at_) {
    const size_t offset = static_cast<size_t>(flagLineAt_ - at_);
    writable[offset] = kReadFlag;
    if (changedFrom_ == changedTo_) changedFrom_ = offset;
    changedTo_ = offset + 1;
  } else {
    late_.push_back(flagLineAt_);
  }
}

inline void ReadFlagScanner::ReadFlag(const char* bytes, size_t size) {
  // The flag character and the LF after it; the character may be the previous piece's last.
  if (flagLineAt_ + 2 > at_ + size) return;
  const char flag = flagLineAt_ >= at_ ? bytes[flagLineAt_ - at_] : lastByte_;
  const char after = bytes[flagLineAt_ + 1 - at_];
  flagToRead_ = false;
  flagUnread_ = flag == kUnreadFlag && after == '\n';
}

inline void ReadFlagScanner::MessageIDEnd(const char* bytes, size_t size, size_t pos,
                                          char* writable) {
  if (recordOpen_) Commit(writable);
  recordOpen_ = true;
  flagLineAt_ = at_ + pos + 1;
  flagToRead_ = true;
  flagUnread_ = false;
  ReadFlag(bytes, size);
}

void ReadFlagScanner::Scan(const char* bytes, size_t size, char* writable) {
  changedFrom_ = changedTo_ = 0;
  if (flagToRead_) ReadFlag(bytes, size);
  unsigned line = line_;
  size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    const uint64_t feeds = LineFeeds(bytes + i);
    const unsigned count = BitCount(feeds);
    // The index among this block's LFs of the next one that ends a Message-ID line.
    unsigned next = (kMessageIDLine + kRecordLines - line) % kRecordLines;
    uint64_t rest = feeds;
    unsigned dropped = 0;
    for (; next < count; next += kRecordLines) {
      for (; dropped < next; ++dropped) rest &= rest - 1;
      MessageIDEnd(bytes, size, i + static_cast<size_t>(__builtin_ctzll(rest)), writable);
    }
    line = (line + count) % kRecordLines;
  }
  for (; i < size; ++i) {
    if (bytes[i] != '\n') continue;
    if (line == kMessageIDLine) MessageIDEnd(bytes, size, i, writable);
    line = line + 1 == kRecordLines ? 0 : line + 1;
  }
  line_ = line;
  // Past the end of the open record's last line: it is whole.
  if (recordOpen_ && !flagToRead_ && line_ < kReadFlagLine) Commit(writable);
  if (size > 0) lastByte_ = bytes[size - 1];
  at_ += size;
}
