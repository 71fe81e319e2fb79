#include "threads/RecordScanner.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "index/ArticleLookups.h"

bool LineBody(std::string_view line, std::string_view* body) {
  if (line.size() < 2) return false;
  const void* close = std::memchr(line.data() + 1, '>', line.size() - 1);
  if (close == nullptr) return false;
  *body = line.substr(1, static_cast<const char*>(close) - line.data());
  return true;
}

namespace {

// A Message-ID or References line of `length` bytes from `start` on.
ScannedLine ScanLine(const char* area, uint32_t start, uint32_t length) {
  const std::string_view text(area + start, length);
  ScannedLine scanned{0, 0, 0, false, text.empty() ? '\n' : text[0]};
  std::string_view body;
  if (!LineBody(text, &body)) return scanned;
  scanned.hasBody = true;
  scanned.bodyStart = static_cast<uint32_t>(body.data() - area);
  scanned.bodyLength = static_cast<uint32_t>(body.size());
  // Never kNoBucket, which marks a line without a number.
  scanned.hash = std::min(static_cast<uint32_t>(HashKeyText(body)), ThreadIndex::kNoBucket - 1);
  return scanned;
}

}  // namespace

// The line feeds of an area, in order, found 64 bytes at a time.
class RecordScanner::LineFeeds {
 public:
  LineFeeds(const char* area, size_t size) : area_(area), size_(size) {
    if (size_ > 0) mask_ = MaskAt(0);
  }
  // The next line feed after the one returned last, or the area's size when there is none.
  size_t Next() {
    while (mask_ == 0) {
      base_ += 64;
      if (base_ >= size_) return size_;
      mask_ = MaskAt(base_);
    }
    const size_t at = base_ + static_cast<size_t>(std::countr_zero(mask_));
    mask_ &= mask_ - 1;
    return at;
  }

 private:
  uint64_t MaskAt(size_t base) const {
    const char* p = area_ + base;
    if (size_ - base < 64) {
      uint64_t mask = 0;
      for (size_t i = 0; i < size_ - base; ++i) mask |= uint64_t{p[i] == '\n'} << i;
      return mask;
    }
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      mask |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))}
              << (16 * i);
    }
    return mask;
#else
    uint64_t mask = 0;
    for (size_t i = 0; i < 64; ++i) mask |= uint64_t{p[i] == '\n'} << i;
    return mask;
#endif
  }

  const char* area_;
  size_t size_;
  size_t base_ = 0;
  uint64_t mask_ = 0;
};

RecordScanner::RecordScanner(const char* area, size_t size, size_t first,
                             const ScanLayout& layout)
    : area_(area),
      size_(size),
      first_(first),
      blockRecords_(std::max<size_t>(1, layout.blockRecords)),
      feeds_(std::make_unique<LineFeeds>(area, size)) {
  const bool ahead = size >= layout.readAheadBytes && layout.blocksAhead > 0;
  blocks_.resize(ahead ? layout.blocksAhead : 1);
  for (ScannedBlock& block : blocks_) {
    block.records.resize(blockRecords_);
    block.lines.resize(2 * blockRecords_);
  }
  if (!ahead) return;
  for (ScannedBlock& block : blocks_) free_.push_back(&block);
  try {
    thread_ = std::thread([this] { ReadAhead(); });
  } catch (const std::system_error&) {
    // No thread to be had: the blocks are read on demand instead.
    free_.clear();
  }
}

RecordScanner::~RecordScanner() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

const ScannedBlock* RecordScanner::Next() {
  if (!thread_.joinable()) return Fill(&blocks_[0]) ? &blocks_[0] : nullptr;
  std::unique_lock<std::mutex> lock(mutex_);
  if (handedOut_ != nullptr) {
    free_.push_back(handedOut_);
    handedOut_ = nullptr;
    changed_.notify_all();
  }
  changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
  if (ready_.empty()) return nullptr;
  handedOut_ = ready_.front();
  ready_.pop_front();
  return handedOut_;
}

void RecordScanner::ReadAhead() {
  for (;;) {
    ScannedBlock* block;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !free_.empty(); });
      if (stopping_) return;
      block = free_.front();
      free_.pop_front();
    }
    const bool filled = Fill(block);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (filled) {
        ready_.push_back(block);
      } else {
        free_.push_back(block);
        ended_ = true;
      }
    }
    changed_.notify_all();
    if (!filled) return;
  }
}

bool RecordScanner::Fill(ScannedBlock* block) {
  using Record = ThreadIndex::Record;
  // Kept in locals while the block is read: the stores of line characters below could otherwise
  // alias them, and every step would read them from memory again.
  LineFeeds feeds = *feeds_;
  const char* const area = area_;
  const size_t size = size_;
  size_t pos = pos_;
  size_t record = record_;
  Record* const records = block->records.data();
  ScannedLine* const lines = block->lines.data();
  size_t recordCount = 0;
  size_t lineCount = 0;
  while (recordCount < blockRecords_ && pos < size) {
    // A record is complete when all its six lines begin inside the area; the last may lack its
    // LF. It is filled in place: a copy written a field at a time and read back whole would
    // wait on its own stores.
    Record& r = records[recordCount];
    size_t lf = 0;
    int line = 0;
    for (; line < 6 && pos < size; ++line) {
      r.start[line] = static_cast<uint32_t>(pos);
      lf = feeds.Next();
      pos = lf < size ? lf + 1 : size;
    }
    if (line < 6) {
      pos = size;
      break;
    }
    r.end = static_cast<uint32_t>(lf);
    r.unread = IsUnread(std::string_view(area + r.start[kReadFlagLine], r.Length(kReadFlagLine)));
    r.reply = false;
    bool idEndsAtBody = false;
    bool wellFormed = false;
    if (record >= first_) {
      const ScannedLine id = ScanLine(area, r.start[kMessageIDLine], r.Length(kMessageIDLine));
      if (id.hasBody) {
        idEndsAtBody = id.bodyLength + 1 == r.Length(kMessageIDLine);
        wellFormed = id.first == '<' && idEndsAtBody;
      }
      lines[lineCount] = id;
      lines[lineCount + 1] =
          ScanLine(area, r.start[kReferencesLine], r.Length(kReferencesLine));
      lineCount += 2;
    }
    r.wellFormed = wellFormed;
    r.idEndsAtBody = idEndsAtBody;
    ++recordCount;
    ++record;
  }
  *feeds_ = feeds;
  block->firstRecord = record_;
  block->recordCount = recordCount;
  block->lineCount = lineCount;
  pos_ = pos;
  record_ = record;
  return recordCount > 0;
}
