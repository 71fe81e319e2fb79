#include "threads/ThreadIndex.h"

#include <algorithm>
#include <cstring>

#include "index/ArticleLookups.h"

namespace {

uint32_t HashBody(std::string_view body) {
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
  return static_cast<uint32_t>(h);
}

// The body of a line: from its second character up to and including the first ">" after it.
bool BodyOf(std::string_view line, std::string_view* body) {
  if (line.size() < 2) return false;
  size_t close = line.find('>', 1);
  if (close == std::string_view::npos) return false;
  *body = line.substr(1, close);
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
    records_.push_back(r);
  }
  first_ = static_cast<uint32_t>(std::min(first, records_.size()));
  const size_t fields = 2 * (records_.size() - first_);

  uint32_t capacity = 16;
  while (capacity < 2 * fields) capacity *= 2;
  table_.assign(capacity, kNoGroup);
  mask_ = capacity - 1;
  bodyStart_.clear();
  bodyLength_.clear();
  bodyHash_.clear();

  std::vector<uint32_t> groupOfField(fields);
  for (size_t j = first_; j < records_.size(); ++j) {
    groupOfField[2 * (j - first_)] = GroupOf(Line(j, kMessageIDLine), true);
    groupOfField[2 * (j - first_) + 1] = GroupOf(Line(j, kReferencesLine), true);
  }

  const size_t groups = bodyStart_.size();
  idStart_.assign(groups + 1, 0);
  refStart_.assign(groups + 1, 0);
  for (size_t f = 0; f < fields; ++f) {
    uint32_t g = groupOfField[f];
    if (g != kNoGroup) ++(f % 2 == 0 ? idStart_ : refStart_)[g + 1];
  }
  for (size_t g = 0; g < groups; ++g) {
    idStart_[g + 1] += idStart_[g];
    refStart_[g + 1] += refStart_[g];
  }
  ids_.resize(idStart_[groups]);
  refs_.resize(refStart_[groups]);
  std::vector<uint32_t> idFill(idStart_.begin(), idStart_.end() - 1);
  std::vector<uint32_t> refFill(refStart_.begin(), refStart_.end() - 1);
  for (size_t f = 0; f < fields; ++f) {
    uint32_t g = groupOfField[f];
    if (g == kNoGroup) continue;
    uint32_t record = static_cast<uint32_t>(first_ + f / 2);
    if (f % 2 == 0) {
      ids_[idFill[g]++] = record;
    } else {
      refs_[refFill[g]++] = record;
    }
  }
  return true;
}

uint32_t ThreadIndex::Find(std::string_view body, uint32_t hash) const {
  for (uint32_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
    uint32_t g = table_[slot];
    if (g == kNoGroup) return kNoGroup;
    if (bodyHash_[g] == hash && bodyLength_[g] == body.size() &&
        std::memcmp(area_ + bodyStart_[g], body.data(), body.size()) == 0) {
      return g;
    }
  }
}

uint32_t ThreadIndex::GroupOf(std::string_view line, bool add) {
  std::string_view body;
  if (!BodyOf(line, &body)) return kNoGroup;
  uint32_t hash = HashBody(body);
  uint32_t slot = hash & mask_;
  for (;; slot = (slot + 1) & mask_) {
    uint32_t g = table_[slot];
    if (g == kNoGroup) break;
    if (bodyHash_[g] == hash && bodyLength_[g] == body.size() &&
        std::memcmp(area_ + bodyStart_[g], body.data(), body.size()) == 0) {
      return g;
    }
  }
  if (!add) return kNoGroup;
  uint32_t g = static_cast<uint32_t>(bodyStart_.size());
  bodyStart_.push_back(static_cast<uint32_t>(body.data() - area_));
  bodyLength_.push_back(static_cast<uint32_t>(body.size()));
  bodyHash_.push_back(hash);
  table_[slot] = g;
  return g;
}

uint32_t ThreadIndex::GroupOfKey(std::string_view key) const {
  if (key.empty()) return kNoGroup;
  std::string_view body;
  if (!BodyOf(key, &body)) return kScan;
  return Find(body, HashBody(body));
}

bool ThreadIndex::Unread(size_t record) const { return IsUnread(Line(record, kReadFlagLine)); }

bool ThreadIndex::Matches(uint32_t record, int line, std::string_view key) const {
  std::string_view text = Line(record, line);
  return text.size() >= key.size() && std::memcmp(text.data(), key.data(), key.size()) == 0;
}

size_t ThreadIndex::FirstOffset() const {
  return first_ < records_.size() ? records_[first_].start[0] : size_;
}

int ThreadIndex::CountThreadFields(std::string_view key) {
  uint32_t g = GroupOfKey(key);
  if (g == kNoGroup) return 0;
  if (g == kScan) {
    size_t from = FirstOffset();
    return ::CountThreadFields(key, area_ + from, size_ - from);
  }
  int count = 0;
  for (uint32_t i = idStart_[g]; i < idStart_[g + 1]; ++i) {
    if (Matches(ids_[i], kMessageIDLine, key)) {
      area_[records_[ids_[i]].start[kMessageIDLine]] = ' ';
      ++count;
    }
  }
  for (uint32_t i = refStart_[g]; i < refStart_[g + 1]; ++i) {
    if (Matches(refs_[i], kReferencesLine, key)) {
      area_[records_[refs_[i]].start[kReferencesLine]] = ' ';
      ++count;
    }
  }
  return count;
}

int ThreadIndex::CountUnreadThreadRecords(std::string_view key) {
  uint32_t g = GroupOfKey(key);
  if (g == kNoGroup) return 0;
  if (g == kScan) {
    return ::CountUnreadThreadRecords(key, area_, size_, FirstOffset());
  }
  // Records are counted once even when both of their lines match: walk both lists together.
  int count = 0;
  uint32_t i = idStart_[g], iEnd = idStart_[g + 1];
  uint32_t r = refStart_[g], rEnd = refStart_[g + 1];
  while (i < iEnd || r < rEnd) {
    uint32_t record = i < iEnd ? ids_[i] : UINT32_MAX;
    if (r < rEnd && refs_[r] < record) record = refs_[r];
    bool matched = false;
    if (i < iEnd && ids_[i] == record) {
      if (Matches(record, kMessageIDLine, key)) {
        area_[records_[record].start[kMessageIDLine]] = ' ';
        matched = true;
      }
      ++i;
    }
    bool unread = Unread(record);
    if (r < rEnd && refs_[r] == record) {
      if (unread && Matches(record, kReferencesLine, key)) {
        area_[records_[record].start[kReferencesLine]] = ' ';
        matched = true;
      }
      ++r;
    }
    if (matched && unread) ++count;
  }
  return count;
}

bool ThreadIndex::KeyHasNoEarlierRecord(std::string_view key, size_t current) const {
  uint32_t g = GroupOfKey(key);
  if (g == kNoGroup) return true;
  if (g == kScan) {
    size_t from = FirstOffset();
    return ::KeyHasNoEarlierRecord(key, area_ + from, size_ - from,
                                   records_[current].start[0] - from);
  }
  for (uint32_t i = idStart_[g]; i < idStart_[g + 1]; ++i) {
    if (Matches(ids_[i], kMessageIDLine, key)) return false;
  }
  for (uint32_t r = refStart_[g]; r < refStart_[g + 1] && refs_[r] < current; ++r) {
    if (Matches(refs_[r], kReferencesLine, key)) return false;
  }
  return true;
}

bool ThreadIndex::UnreadKeyHasNoEarlierRecord(std::string_view key, size_t current) const {
  uint32_t g = GroupOfKey(key);
  if (g == kNoGroup) return true;
  if (g == kScan) {
    return ::UnreadKeyHasNoEarlierRecord(key, area_, size_, FirstOffset(),
                                         records_[current].start[0]);
  }
  for (uint32_t i = idStart_[g]; i < idStart_[g + 1]; ++i) {
    if (Matches(ids_[i], kMessageIDLine, key)) {
      if (Unread(ids_[i])) return false;
      break;
    }
  }
  for (uint32_t r = refStart_[g]; r < refStart_[g + 1] && refs_[r] < current; ++r) {
    if (Unread(refs_[r]) && Matches(refs_[r], kReferencesLine, key)) return false;
  }
  return true;
}
