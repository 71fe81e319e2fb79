#include "threads/ThreadIndex.h"

#include <algorithm>
#include <cstring>

#include "index/ArticleLookups.h"
#include "threads/CutReferences.h"

uint64_t HashKeyText(std::string_view body) {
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

namespace {

// The body of a line: from its second character up to and including the first ">" after it.
bool BodyOf(std::string_view line, std::string_view* body) {
  if (line.size() < 2) return false;
  const void* close = std::memchr(line.data() + 1, '>', line.size() - 1);
  if (close == nullptr) return false;
  *body = line.substr(1, static_cast<const char*>(close) - line.data());
  return true;
}

// The hash of a line's body, never kNoBucket; kNoBucket when it has none.
uint32_t LineHash(std::string_view line, std::string_view* body) {
  if (!BodyOf(line, body)) return ThreadIndex::kNoBucket;
  const uint32_t h = static_cast<uint32_t>(HashKeyText(*body));
  return h == ThreadIndex::kNoBucket ? h - 1 : h;
}

// Buckets of hash bits searched for replies that some first reference may name: a few bits per
// bucket keep the replies that no reference names out of the search.
constexpr uint32_t kFilterBitsPerBucket = 8;
constexpr uint64_t kMaxFilterBits = uint64_t{1} << 28;

}  // namespace

bool ThreadIndex::Build(char* area, size_t size, size_t first) {
  area_ = area;
  size_ = size;
  records_.clear();
  corrected_.clear();
  correctedAt_.clear();
  if (size >= UINT32_MAX) return false;

  records_.reserve(size / 128 + 16);
  RecordLines lines;
  for (size_t pos = 0; ReadRecordAt(area, size, pos, &lines); pos = lines.next) {
    Record r;
    for (int line = 0; line < 6; ++line) r.start[line] = static_cast<uint32_t>(lines.start[line]);
    r.end = static_cast<uint32_t>(lines.start[5] + lines.length[5]);
    r.unread = IsUnread(lines.Line(area, kReadFlagLine));
    r.reply = false;
    r.wellFormed = false;
    records_.push_back(r);
  }
  first_ = static_cast<uint32_t>(std::min(first, records_.size()));
  const size_t fields = 2 * (records_.size() - first_);

  // About one bucket per line.
  uint32_t buckets = 16;
  while (buckets < fields) buckets *= 2;
  mask_ = buckets - 1;
  const uint64_t filterBits = std::min<uint64_t>(uint64_t{buckets} * kFilterBitsPerBucket,
                                                 kMaxFilterBits);
  const uint32_t filterMask = static_cast<uint32_t>(filterBits - 1);
  Table<uint64_t> filter(filterBits / 64, 0);
  bool anyReply = false;

  lineHash_.resize(fields);
  for (size_t f = 0; f < fields; ++f) {
    const size_t record = first_ + f / 2;
    const bool references = f % 2 != 0;
    const std::string_view line = Line(record, references ? kReferencesLine : kMessageIDLine);
    std::string_view body;
    const uint32_t h = LineHash(line, &body);
    lineHash_[f] = h;
    if (h == kNoBucket || line[0] != '<') continue;
    Record& r = records_[record];
    if (references) {
      r.reply = true;
      anyReply = true;
      filter[(h & filterMask) / 64] |= uint64_t{1} << (h & 63);
    } else {
      r.wellFormed = body.size() + 1 == line.size();
    }
  }
  FillBuckets();
  if (!anyReply) return true;

  // Which replies some first reference may name: only their buckets are searched.
  std::vector<uint32_t> named;
  for (size_t record = first_; record < records_.size(); ++record) {
    const Record& r = records_[record];
    if (!r.reply || !r.wellFormed) continue;
    const uint32_t h = lineHash_[2 * (record - first_)];
    if ((filter[(h & filterMask) / 64] >> (h & 63) & 1) == 0) continue;
    const std::string_view id = Line(record, kMessageIDLine);
    if (FirstWithMessageID(id, h) != record) continue;  // the first record with it is named
    const uint32_t bucket = h & mask_;
    for (uint32_t e = bucketStart_[bucket]; e < bucketStart_[bucket + 1]; ++e) {
      const Entry& entry = entries_[e];
      if (!entry.IsReferences() || !Matches(entry, id)) continue;
      if (named.empty()) named.assign(records_.size() - first_, CutReferences::kNone);
      named[entry.RecordIndex() - first_] = static_cast<uint32_t>(record - first_);
    }
  }
  if (named.empty()) return true;
  return FollowCutReferences(named);
}

bool ThreadIndex::FollowCutReferences(const std::vector<uint32_t>& named) {
  CutReferences cut;
  cut.Follow(named);
  correctedAt_.assign(named.size(), kNoBucket);
  for (size_t i = 0; i < named.size(); ++i) {
    if (named[i] == CutReferences::kNone) continue;
    const size_t record = first_ + i;
    const uint32_t key = cut.KeyOf(i);
    std::string_view text = "0";
    if (key != CutReferences::kStarts) {
      const size_t source = first_ + CutReferences::SourceRecord(key);
      text = CutReferences::IsMessageID(key) ? Line(source, kMessageIDLine)
                                             : FirstReference(Line(source, kReferencesLine));
    }
    if (text == FirstReference(Line(record, kReferencesLine))) continue;
    if (corrected_.size() + text.size() + 1 >= kNoBucket) return false;
    correctedAt_[i] = static_cast<uint32_t>(corrected_.size());
    corrected_.append(text).push_back('\n');
  }
  if (corrected_.empty()) {
    correctedAt_.clear();
    return true;
  }
  // Each followed line goes into the bucket of the key it now holds.
  for (size_t i = 0; i < correctedAt_.size(); ++i) {
    if (correctedAt_[i] == kNoBucket) continue;
    std::string_view body;
    lineHash_[2 * i + 1] = LineHash(CorrectedLine(correctedAt_[i]), &body);
  }
  FillBuckets();
  return true;
}

void ThreadIndex::FillBuckets() {
  const size_t fields = lineHash_.size();
  const uint32_t buckets = mask_ + 1;
  auto bucketOf = [this](size_t f) {
    return lineHash_[f] == kNoBucket ? kNoBucket : lineHash_[f] & mask_;
  };
  // The buckets are visited in no order: fetch a few lines ahead.
  constexpr size_t kAhead = 16;
  bucketStart_.assign(static_cast<size_t>(buckets) + 1, 0);
  for (size_t f = 0; f < fields; ++f) {
    if (f + kAhead < fields && lineHash_[f + kAhead] != kNoBucket) {
      __builtin_prefetch(&bucketStart_[bucketOf(f + kAhead) + 1], 1);
    }
    if (lineHash_[f] != kNoBucket) ++bucketStart_[bucketOf(f) + 1];
  }
  for (uint32_t b = 0; b < buckets; ++b) bucketStart_[b + 1] += bucketStart_[b];
  entries_.resize(bucketStart_[buckets]);
  // Fill each bucket from its start, which leaves bucketStart_[b] at the start of bucket b + 1;
  // then move the starts back into place.
  for (size_t f = 0; f < fields; ++f) {
    if (f + kAhead < fields && lineHash_[f + kAhead] != kNoBucket) {
      __builtin_prefetch(&bucketStart_[bucketOf(f + kAhead)], 1);
    }
    if (lineHash_[f] == kNoBucket) continue;
    const uint32_t b = bucketOf(f);
    const size_t record = first_ + f / 2;
    const bool references = f % 2 != 0;
    const bool corrected = references && !correctedAt_.empty() && correctedAt_[f / 2] != kNoBucket;
    entries_[bucketStart_[b]++] =
        Entry{static_cast<uint32_t>(record << 3 | (corrected ? 4 : 0) | (references ? 2 : 0) |
                                    (Unread(record) ? 1 : 0)),
              corrected ? correctedAt_[f / 2]
                        : records_[record].start[references ? kReferencesLine : kMessageIDLine]};
  }
  for (uint32_t b = buckets; b > 0; --b) bucketStart_[b] = bucketStart_[b - 1];
  bucketStart_[0] = 0;
}

uint32_t ThreadIndex::FirstWithMessageID(std::string_view id, uint32_t hash) const {
  const uint32_t bucket = hash & mask_;
  for (uint32_t e = bucketStart_[bucket]; e < bucketStart_[bucket + 1]; ++e) {
    const Entry& entry = entries_[e];
    if (!entry.IsReferences() && Line(entry.RecordIndex(), kMessageIDLine) == id) {
      return entry.RecordIndex();
    }
  }
  return kNoBucket;
}

std::string_view ThreadIndex::Lead(std::string_view key) const {
  std::string_view body;
  const uint32_t h = LineHash(key, &body);
  if (h == kNoBucket || key[0] != '<' || body.size() + 1 != key.size()) return key;
  const uint32_t named = FirstWithMessageID(key, h);
  if (named == kNoBucket || !records_[named].reply) return key;
  const std::string_view first = FirstReference(Line(named, kReferencesLine));
  return first == "0" ? Line(named, kMessageIDLine) : first;
}

uint32_t ThreadIndex::BucketOf(size_t record, int line) const {
  if (record < first_) return kNoBucket;
  const uint32_t h = lineHash_[2 * (record - first_) + (line == kReferencesLine ? 1 : 0)];
  return h == kNoBucket ? kNoBucket : h & mask_;
}

bool ThreadIndex::Matches(const Entry& entry, std::string_view key) const {
  // The compare may run past the line's LF, which differs from every character of a key.
  const size_t end = entry.IsCorrected() ? corrected_.size() : size_;
  return end - entry.start >= key.size() && std::memcmp(Text(entry), key.data(), key.size()) == 0;
}

bool ThreadIndex::LineBeginsWith(size_t record, int line, std::string_view key) const {
  const std::string_view text = Line(record, line);
  return text.size() >= key.size() && std::memcmp(text.data(), key.data(), key.size()) == 0;
}

void ThreadIndex::BlankLine(size_t record, int line) {
  const uint32_t at = line == kReferencesLine && !correctedAt_.empty()
                          ? correctedAt_[record - first_]
                          : kNoBucket;
  if (at != kNoBucket) {
    corrected_[at] = ' ';
  } else {
    area_[records_[record].start[line]] = ' ';
  }
}

int ThreadIndex::CountThreadFields(std::string_view key, uint32_t bucket) {
  if (key.empty()) return 0;
  int count = 0;
  if (bucket == kNoBucket) {
    for (size_t record = first_; record < records_.size(); ++record) {
      for (int line : {kMessageIDLine, kReferencesLine}) {
        if (LineBeginsWith(record, line, key)) {
          BlankLine(record, line);
          ++count;
        }
      }
    }
    return count;
  }
  for (uint32_t e = bucketStart_[bucket]; e < bucketStart_[bucket + 1]; ++e) {
    if (Matches(entries_[e], key)) {
      Text(entries_[e])[0] = ' ';
      ++count;
    }
  }
  return count;
}

int ThreadIndex::CountUnreadThreadRecords(std::string_view key, uint32_t bucket) {
  if (key.empty()) return 0;
  int count = 0;
  if (bucket == kNoBucket) {
    for (size_t record = first_; record < records_.size(); ++record) {
      bool matched = false;
      if (LineBeginsWith(record, kMessageIDLine, key)) {
        BlankLine(record, kMessageIDLine);
        matched = true;
      }
      if (!Unread(record)) continue;
      if (LineBeginsWith(record, kReferencesLine, key)) {
        BlankLine(record, kReferencesLine);
        matched = true;
      }
      if (matched) ++count;
    }
    return count;
  }
  // A record's Message-ID line comes before its References line in a bucket, so a record that
  // matches twice is seen twice in a row and counted once.
  uint32_t lastCounted = UINT32_MAX;
  for (uint32_t e = bucketStart_[bucket]; e < bucketStart_[bucket + 1]; ++e) {
    const Entry& entry = entries_[e];
    if (entry.IsReferences() && !entry.IsUnread()) continue;
    if (!Matches(entry, key)) continue;
    Text(entry)[0] = ' ';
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
    for (size_t record = first_; record < records_.size(); ++record) {
      if (LineBeginsWith(record, kMessageIDLine, key)) return false;
    }
    for (size_t record = first_; record < current; ++record) {
      if (LineBeginsWith(record, kReferencesLine, key)) return false;
    }
    return true;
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
    for (size_t record = first_; record < records_.size(); ++record) {
      if (!LineBeginsWith(record, kMessageIDLine, key)) continue;
      if (Unread(record)) return false;
      break;
    }
    for (size_t record = first_; record < current; ++record) {
      if (Unread(record) && LineBeginsWith(record, kReferencesLine, key)) return false;
    }
    return true;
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
