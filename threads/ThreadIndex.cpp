#include "threads/ThreadIndex.h"

#include <algorithm>
#include <cstring>

#include "index/ArticleLookups.h"

namespace {

uint64_t HashBody(std::string_view body) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ body.size();
  size_t i = 0;
  for (; i + 8 <= body.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, body.data() + i, 8);
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, body.data() + i, body.size() - i);
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 29;
  return h;
}

// The body of a line: from its second character up to and including the first ">" after it.
bool BodyOf(std::string_view line, std::string_view* body) {
  if (line.size() < 2) return false;
  const void* close = std::memchr(line.data() + 1, '>', line.size() - 1);
  if (close == nullptr) return false;
  *body = line.substr(1, static_cast<const char*>(close) - line.data());
  return true;
}

}  // namespace

bool ThreadIndex::Build(char* area, size_t size, size_t first) {
  area_ = area;
  size_ = size;
  records_.clear();
  if (size >= UINT32_MAX) return false;

  records_.reserve(size / 128 + 16);
  RecordLines lines;
  for (size_t pos = 0; ReadRecordAt(area, size, pos, &lines); pos = lines.next) {
    Record r;
    for (int line = 0; line < 6; ++line) r.start[line] = static_cast<uint32_t>(lines.start[line]);
    r.end = static_cast<uint32_t>(lines.start[5] + lines.length[5]);
    r.unread = IsUnread(lines.Line(area, kReadFlagLine));
    records_.push_back(r);
  }
  first_ = static_cast<uint32_t>(std::min(first, records_.size()));
  const size_t fields = 2 * (records_.size() - first_);

  // About one bucket per line.
  uint32_t buckets = 16;
  while (buckets < fields) buckets *= 2;
  mask_ = buckets - 1;

  lineBucket_.resize(fields);
  for (size_t f = 0; f < fields; ++f) {
    size_t record = first_ + f / 2;
    std::string_view body;
    lineBucket_[f] = BodyOf(Line(record, f % 2 ? kReferencesLine : kMessageIDLine), &body)
                         ? static_cast<uint32_t>(HashBody(body)) & mask_
                         : kNoBucket;
  }
  // The buckets are visited in no order: fetch a few lines ahead.
  constexpr size_t kAhead = 16;
  bucketStart_.assign(static_cast<size_t>(buckets) + 1, 0);
  for (size_t f = 0; f < fields; ++f) {
    if (f + kAhead < fields && lineBucket_[f + kAhead] != kNoBucket) {
      __builtin_prefetch(&bucketStart_[lineBucket_[f + kAhead] + 1], 1);
    }
    if (lineBucket_[f] != kNoBucket) ++bucketStart_[lineBucket_[f] + 1];
  }
  for (uint32_t b = 0; b < buckets; ++b) bucketStart_[b + 1] += bucketStart_[b];
  entries_.resize(bucketStart_[buckets]);
  // Fill each bucket from its start, which leaves bucketStart_[b] at the start of bucket b + 1;
  // then move the starts back into place.
  for (size_t f = 0; f < fields; ++f) {
    if (f + kAhead < fields && lineBucket_[f + kAhead] != kNoBucket) {
      __builtin_prefetch(&bucketStart_[lineBucket_[f + kAhead]], 1);
    }
    uint32_t b = lineBucket_[f];
    if (b == kNoBucket) continue;
    size_t record = first_ + f / 2;
    const bool references = f % 2 != 0;
    entries_[bucketStart_[b]++] =
        Entry{static_cast<uint32_t>(record << 2 | (references ? 2 : 0) | (Unread(record) ? 1 : 0)),
              records_[record].start[references ? kReferencesLine : kMessageIDLine]};
  }
  for (uint32_t b = buckets; b > 0; --b) bucketStart_[b] = bucketStart_[b - 1];
  bucketStart_[0] = 0;
  return true;
}

uint32_t ThreadIndex::BucketOf(size_t record, int line) const {
  if (record < first_) return kNoBucket;
  return lineBucket_[2 * (record - first_) + (line == kReferencesLine ? 1 : 0)];
}

bool ThreadIndex::Matches(const Entry& entry, std::string_view key) const {
  // The compare may run past the line's LF, which differs from every character of a key.
  return size_ - entry.start >= key.size() &&
         std::memcmp(area_ + entry.start, key.data(), key.size()) == 0;
}

size_t ThreadIndex::FirstOffset() const {
  return first_ < records_.size() ? records_[first_].start[0] : size_;
}

int ThreadIndex::CountThreadFields(std::string_view key, uint32_t bucket) {
  if (key.empty()) return 0;
  if (bucket == kNoBucket) {
    size_t from = FirstOffset();
    return ::CountThreadFields(key, area_ + from, size_ - from);
  }
  int count = 0;
  for (uint32_t e = bucketStart_[bucket]; e < bucketStart_[bucket + 1]; ++e) {
    if (Matches(entries_[e], key)) {
      area_[entries_[e].start] = ' ';
      ++count;
    }
  }
  return count;
}

int ThreadIndex::CountUnreadThreadRecords(std::string_view key, uint32_t bucket) {
  if (key.empty()) return 0;
  if (bucket == kNoBucket) {
    return ::CountUnreadThreadRecords(key, area_, size_, FirstOffset());
  }
  // A record's Message-ID line comes before its References line in a bucket, so a record that
  // matches twice is seen twice in a row and counted once.
  int count = 0;
  uint32_t lastCounted = UINT32_MAX;
  for (uint32_t e = bucketStart_[bucket]; e < bucketStart_[bucket + 1]; ++e) {
    const Entry& entry = entries_[e];
    if (entry.IsReferences() && !entry.IsUnread()) continue;
    if (!Matches(entry, key)) continue;
    area_[entry.start] = ' ';
    if (entry.IsUnread() && entry.RecordIndex() != lastCounted) {
      ++count;
      lastCounted = entry.RecordIndex();
    }
  }
  return count;
}

bool ThreadIndex::KeyHasNoEarlierRecord(std::string_view key, uint32_t bucket,
                                        size_t current) const {
  if (key.empty()) return true;
  if (bucket == kNoBucket) {
    size_t from = FirstOffset();
    return ::KeyHasNoEarlierRecord(key, area_ + from, size_ - from,
                                   records_[current].start[0] - from);
  }
  for (uint32_t e = bucketStart_[bucket]; e < bucketStart_[bucket + 1]; ++e) {
    const Entry& entry = entries_[e];
    if (entry.IsReferences() && entry.RecordIndex() >= current) continue;
    if (Matches(entry, key)) return false;
  }
  return true;
}

bool ThreadIndex::UnreadKeyHasNoEarlierRecord(std::string_view key, uint32_t bucket,
                                              size_t current) const {
  if (key.empty()) return true;
  if (bucket == kNoBucket) {
    return ::UnreadKeyHasNoEarlierRecord(key, area_, size_, FirstOffset(),
                                         records_[current].start[0]);
  }
  const uint32_t begin = bucketStart_[bucket], end = bucketStart_[bucket + 1];
  // The first record holding the key as its Message-ID decides, when it is unread.
  for (uint32_t e = begin; e < end; ++e) {
    const Entry& entry = entries_[e];
    if (entry.IsReferences() || !Matches(entry, key)) continue;
    if (entry.IsUnread()) return false;
    break;
  }
  for (uint32_t e = begin; e < end && entries_[e].RecordIndex() < current; ++e) {
    const Entry& entry = entries_[e];
    if (entry.IsReferences() && entry.IsUnread() && Matches(entry, key)) return false;
  }
  return true;
}
