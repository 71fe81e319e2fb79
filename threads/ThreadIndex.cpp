#include "threads/ThreadIndex.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "index/AreaPages.h"
#include "index/ArticleLookups.h"
#include "threads/CutReferences.h"
#include "threads/RecordScanner.h"

namespace {

uint64_t Word(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

#if defined(__SIZEOF_INT128__)
// Both halves of the 128-bit product, folded.
uint64_t Fold(uint64_t a, uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}
#endif

// Whether the `n` bytes at `a` and at `b` are the same, compared in words: bodies are short, and
// a call to memcmp for each costs more than the comparing.
bool SameBytes(const char* a, const char* b, size_t n) {
  if (n < 8) return std::memcmp(a, b, n) == 0;
  for (size_t i = 0; i + 8 < n; i += 8) {
    if (Word(a + i) != Word(b + i)) return false;
  }
  return Word(a + n - 8) == Word(b + n - 8);
}

}  // namespace

uint64_t HashKeyText(std::string_view body) {
  const char* p = body.data();
  const size_t n = body.size();
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  size_t i = 0;
#if defined(__SIZEOF_INT128__)
  // Sixteen bytes a step, one multiplication each: Message-IDs are mostly 30 to 60 bytes.
  constexpr uint64_t kA = 0xA0761D6478BD642Full, kB = 0xE7037ED1A0B428DBull;
  for (; i + 16 <= n; i += 16) h = Fold(Word(p + i) ^ kA, Word(p + i + 8) ^ h);
  // The last 1 to 15 bytes, read in words that may overlap (the length is mixed in).
  const size_t left = n - i;
  uint64_t a = 0, b = 0;
  if (left >= 8) {
    a = Word(p + i);
    b = Word(p + n - 8);
  } else if (left >= 4) {
    uint32_t low, high;
    std::memcpy(&low, p + i, 4);
    std::memcpy(&high, p + n - 4, 4);
    a = uint64_t{low} << 32 | high;
  } else if (left > 0) {
    a = uint64_t{static_cast<unsigned char>(p[i])} << 16 |
        uint64_t{static_cast<unsigned char>(p[i + left / 2])} << 8 |
        static_cast<unsigned char>(p[n - 1]);
  }
  return Fold(a ^ kA ^ n, b ^ h ^ kB);
#else
  for (; i + 8 <= n; i += 8) {
    h = (h ^ Word(p + i)) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, p + i, n - i);
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 29;
  return h;
#endif
}

// The distinct bodies of the indexed lines, numbered in the order they are first met: open
// addressing over (hash, number), each number's text a copy of the first line's body, so that
// comparing never reads the area far behind the line being read.
class ThreadIndex::BodyNumbers {
 public:
  static constexpr uint32_t kNone = ThreadIndex::kNoBucket;

  BodyNumbers(const char* area, size_t expected) : area_(area) {
    // Most articles of a group are replies sharing their thread's body, and only the starting
    // articles' Message-IDs are numbered in the first pass: start small, and grow when the
    // bodies are many more.
    slots_.assign(std::bit_ceil(std::max<size_t>(64, expected / 4)), Slot{0, 0});
    bodies_.reserve(expected / 2);
    // Message-IDs are mostly 30 to 60 bytes; reserved, not yet used.
    texts_.reserve(expected / 2 * 48);
  }
  void Prefetch(uint32_t hash) const { __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]); }
  // Numbering a body that is there already compares it with the text of the body its slot
  // holds, found through the body's entry: once the slot has come, the entry is fetched, and
  // once the entry has come, the text. Only the slot the hash points at is looked at.
  void PrefetchEntry(uint32_t hash) const {
    const Slot slot = slots_[hash & (slots_.size() - 1)];
    if (slot.hash == hash && slot.number != 0) __builtin_prefetch(&bodies_[slot.number - 1]);
  }
  void PrefetchText(uint32_t hash) const {
    const Slot slot = slots_[hash & (slots_.size() - 1)];
    if (slot.hash == hash && slot.number != 0) {
      __builtin_prefetch(texts_.data() + bodies_[slot.number - 1].start);
    }
  }
  // The number of the body at `start` in the area, whose hash is `hash`; a new one when the body
  // is new.
  uint32_t Number(uint32_t start, uint32_t length, uint32_t hash, bool* added) {
    const size_t mask = slots_.size() - 1;
    for (size_t s = hash & mask;; s = (s + 1) & mask) {
      const Slot slot = slots_[s];
      if (slot.number == 0) {
        if (bodies_.size() >= kNone - 1 || texts_.size() + length >= kNone) return kNone;
        bodies_.push_back(Text{static_cast<uint32_t>(texts_.size()), length, 1});
        texts_.append(area_ + start, length);
        slots_[s] = Slot{hash, static_cast<uint32_t>(bodies_.size())};
        *added = true;
        if (4 * bodies_.size() > 3 * slots_.size()) Grow();
        return static_cast<uint32_t>(bodies_.size() - 1);
      }
      if (slot.hash != hash) continue;
      Text& text = bodies_[slot.number - 1];
      if (text.length == length && SameBytes(texts_.data() + text.start, area_ + start, length)) {
        ++text.lines;
        *added = false;
        return slot.number - 1;
      }
    }
  }
  // The number of the body that a line holding `length` bytes from `start` on begins with (its
  // hash `hash`), or kNone; a body numbered already only.
  uint32_t Find(uint32_t start, uint32_t length, uint32_t hash) {
    if (!MayHave(hash)) return kNone;
    const size_t mask = slots_.size() - 1;
    for (size_t s = hash & mask; slots_[s].number != 0; s = (s + 1) & mask) {
      if (slots_[s].hash != hash) continue;
      Text& text = bodies_[slots_[s].number - 1];
      // A body ends at its only ">", so a line that begins with it has it for its body.
      if (text.length <= length &&
          SameBytes(texts_.data() + text.start, area_ + start, text.length)) {
        ++text.lines;
        return slots_[s].number - 1;
      }
    }
    return kNone;
  }
  // Makes the table MayHave answers from, once every body is numbered: one bit for the top bits
  // of each body's hash, sixteen bits a slot, so that few enough are set for most hashes of no
  // body to find theirs clear.
  void NoteHashes() {
    const size_t bits = 16 * slots_.size();
    seenShift_ = 32 - std::countr_zero(bits);
    seen_.assign(bits / 64, 0);
    for (const Slot& slot : slots_) {
      if (slot.number == 0) continue;
      const uint32_t bit = slot.hash >> seenShift_;
      seen_[bit / 64] |= uint64_t{1} << (bit % 64);
    }
  }
  // Whether some body numbered may have the hash `hash` (after NoteHashes): false for most hashes
  // of no body, answered from a small table that stays in the cache, where the slots would not.
  bool MayHave(uint32_t hash) const {
    const uint32_t bit = hash >> seenShift_;
    return (seen_[bit / 64] >> (bit % 64) & 1) != 0;
  }
  uint32_t Count() const { return static_cast<uint32_t>(bodies_.size()); }
  // The text of body `number`.
  std::string_view Body(uint32_t number) const {
    const Text& text = bodies_[number];
    return std::string_view(texts_.data() + text.start, text.length);
  }
  // Sets (*starts)[b + 1] to the number of lines numbered b, and (*starts)[0] to 0.
  template <typename Starts>
  void LineCounts(Starts* starts) const {
    starts->resize(bodies_.size() + 1);
    (*starts)[0] = 0;
    for (size_t b = 0; b < bodies_.size(); ++b) (*starts)[b + 1] = bodies_[b].lines;
  }

 private:
  struct Slot {
    uint32_t hash;
    uint32_t number;  // + 1; 0 for a free slot
  };
  struct Text {
    uint32_t start;  // in texts_
    uint32_t length;
    uint32_t lines;  // numbered with it so far
  };
  void Grow() {
    std::vector<Slot, LargeAllocator<Slot>> slots(2 * slots_.size(), Slot{0, 0});
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : slots_) {
      if (slot.number == 0) continue;
      size_t s = slot.hash & mask;
      while (slots[s].number != 0) s = (s + 1) & mask;
      slots[s] = slot;
    }
    slots_ = std::move(slots);
  }

  const char* area_;
  std::vector<Slot, LargeAllocator<Slot>> slots_;
  std::vector<uint64_t, LargeAllocator<uint64_t>> seen_;
  int seenShift_ = 0;
  std::vector<Text, LargeAllocator<Text>> bodies_;
  std::basic_string<char, std::char_traits<char>, LargeAllocator<char>> texts_;
};

bool ThreadIndex::Build(const char* area, size_t size, size_t first, AreaPages* pages,
                        const ScanLayout* layout) {
  area_ = area;
  size_ = size;
  records_.clear();
  lineBody_.clear();
  firstChar_.clear();
  corrected_.clear();
  correctedAt_.clear();
  groupStart_.clear();
  entries_.clear();
  bodies_ = 0;
  startingRecords_ = 0;
  if (size >= UINT32_MAX) return false;
  {
    // For each body, the first record holding it as its whole Message-ID ("<" and the body).
    std::vector<uint32_t> holders;
    // A record of the thread list is seldom below 128 bytes; most are longer.
    BodyNumbers numbers(area_, size_ / 128 + 16);
    AreaPages noPages;
    AreaPages& passPages = pages != nullptr ? *pages : noPages;
    const bool anyReply = ReadRecords(first, &numbers, &holders, passPages,
                                      layout != nullptr ? *layout : ScanLayout{});
    passPages.StartPass();
    if (anyReply && !FollowCutReferences(holders, numbers)) return false;
  }
  // The bodies and their texts are gone before the groups take their memory.
  FillGroups();
  return true;
}

bool ThreadIndex::ReadRecords(size_t first, BodyNumbers* bodyNumbers,
                              std::vector<uint32_t>* holders, AreaPages& passPages,
                              const ScanLayout& layout) {
  BodyNumbers& numbers = *bodyNumbers;
  records_.reserve(size_ / 128 + 16);
  lineBody_.reserve(2 * (size_ / 128 + 16));
  firstChar_.reserve(2 * (size_ / 128 + 16));
  holders->reserve(size_ / 128 + 16);
  bool anyReply = false;
  // The records are read a block at a time, a big area a few blocks ahead on a thread of its
  // own. The bodies of a batch of records are hashed and their slots fetched first, then
  // numbered in file order, so that the fetches overlap.
  RecordScanner scanner(area_, size_, first, layout);
  constexpr size_t kBatch = 32;
  while (const ScannedBlock* block = scanner.Next()) {
    passPages.Reached(block->records[0].start[0]);
    records_.insert(records_.end(), block->records.begin(),
                    block->records.begin() + static_cast<std::ptrdiff_t>(block->recordCount));
    const ScannedLine* lines = block->lines.data();
    for (size_t l = 0; l < block->lineCount; ++l) firstChar_.push_back(lines[l].first);
    // The record that the block's first two lines belong to.
    const size_t withLines = std::max(block->firstRecord, first);
    for (size_t batch = 0; batch < block->lineCount; batch += 2 * kBatch) {
      const size_t batchEnd = std::min(block->lineCount, batch + 2 * kBatch);
      // The lines to number, and what numbering each will read, fetched a step at a time.
      uint32_t hashes[2 * kBatch];
      size_t toNumber = 0;
      for (size_t l = batch; l < batchEnd; l += 2) {
        const ScannedLine& id = lines[l];
        const ScannedLine& references = lines[l + 1];
        if (references.hasBody) hashes[toNumber++] = references.hash;
        // A reply's Message-ID is looked up in the second pass only.
        if (id.hasBody && StartsThread(records_[withLines + l / 2], references.first)) {
          hashes[toNumber++] = id.hash;
        }
      }
      for (size_t h = 0; h < toNumber; ++h) numbers.Prefetch(hashes[h]);
      for (size_t h = 0; h < toNumber; ++h) numbers.PrefetchEntry(hashes[h]);
      for (size_t h = 0; h < toNumber; ++h) numbers.PrefetchText(hashes[h]);
      for (size_t l = batch; l < batchEnd; l += 2) {
        const size_t record = withLines + l / 2;
        Record& r = records_[record];
        const ScannedLine& id = lines[l];
        const ScannedLine& references = lines[l + 1];
        // The References line: every body is numbered.
        uint32_t number = kNoBucket;
        bool added = false;
        if (references.hasBody) {
          number =
              numbers.Number(references.bodyStart, references.bodyLength, references.hash, &added);
          if (added) holders->push_back(kNoBucket);
          r.reply = number != kNoBucket && references.first == '<';
          anyReply |= r.reply;
        }
        lineBody_.push_back(kNoBucket);  // the Message-ID line's, set below
        lineBody_.push_back(number);
        const bool starts = StartsThread(r, references.first);
        startingRecords_ += starts ? 1 : 0;
        if (!id.hasBody) continue;
        if (!starts) {
          // Numbered in the second pass, if some key has its body; its hash waits here.
          lineBody_[lineBody_.size() - 2] = id.hash;
          continue;
        }
        number = numbers.Number(id.bodyStart, id.bodyLength, id.hash, &added);
        if (added) holders->push_back(kNoBucket);
        lineBody_[lineBody_.size() - 2] = number;
        if (number != kNoBucket && r.wellFormed && (*holders)[number] == kNoBucket) {
          (*holders)[number] = static_cast<uint32_t>(record);
        }
      }
    }
  }
  first_ = static_cast<uint32_t>(std::min(first, records_.size()));

  numbers.NoteHashes();
  // The second pass: the Message-IDs of replies. One that no key shares its body with is never
  // matched by a lookup that goes through the groups, and joins none.
  passPages.StartPass();
  constexpr size_t kAhead = 8;
  for (size_t record = first_; record < records_.size(); ++record) {
    passPages.Reached(records_[record].start[kMessageIDLine]);
    if (record + kAhead < records_.size()) {
      const uint32_t ahead = lineBody_[Field(record + kAhead, false)];
      if (ahead != kNoBucket && numbers.MayHave(ahead)) numbers.Prefetch(ahead);
    }
    const Record& r = records_[record];
    uint32_t& line = lineBody_[Field(record, false)];
    if (StartsThread(r, firstChar_[Field(record, true)]) || line == kNoBucket) continue;
    line = numbers.Find(r.start[kMessageIDLine] + 1, r.Length(kMessageIDLine) - 1, line);
    if (line == kNoBucket || !r.wellFormed) continue;
    uint32_t& holder = (*holders)[line];
    if (holder == kNoBucket || (holder & kHolderRecord) > record) {
      holder = static_cast<uint32_t>(record) | (r.reply ? kHolderIsReply : 0);
    }
  }
  bodies_ = numbers.Count();
  numbers.LineCounts(&groupStart_);
  return anyReply;
}

bool ThreadIndex::FollowCutReferences(const std::vector<uint32_t>& holders,
                                      const BodyNumbers& numbers) {
  // A first reference "<...>" names the first record whose whole Message-ID it is, when that
  // record is a reply.
  std::vector<uint32_t> named;
  for (size_t record = first_; record < records_.size(); ++record) {
    const size_t field = Field(record, true);
    if (firstChar_[field] != '<' || lineBody_[field] == kNoBucket) continue;  // not a reply
    const uint32_t holder = holders[lineBody_[field]];
    if (holder == kNoBucket || (holder & kHolderIsReply) == 0) continue;
    const uint32_t target = holder & kHolderRecord;
    if (named.empty()) named.assign(records_.size() - first_, CutReferences::kNone);
    named[record - first_] = target - first_;
  }
  if (named.empty()) return true;

  CutReferences cut;
  cut.Follow(named);
  correctedAt_.assign(named.size(), kNoBucket);
  // The source of a key lies anywhere in the file: the number of its line's body is fetched
  // ahead.
  constexpr size_t kAhead = 32;
  std::string keyText;
  for (size_t i = 0; i < named.size(); ++i) {
    if (i + kAhead < named.size() && named[i + kAhead] != CutReferences::kNone) {
      const uint32_t ahead = cut.KeyOf(i + kAhead);
      if (ahead != CutReferences::kStarts) {
        __builtin_prefetch(&lineBody_[Field(first_ + CutReferences::SourceRecord(ahead),
                                            !CutReferences::IsMessageID(ahead))]);
      }
    }
    if (named[i] == CutReferences::kNone) continue;
    const size_t record = first_ + i;
    const uint32_t key = cut.KeyOf(i);
    // The key is "0", or the source's whole Message-ID (a reply's, "<...>"), or its first
    // reference ("<" and the body of its References line): "<" and the source line's body. The
    // record's own first reference is "<" and its body too, so equal numbers are equal keys.
    uint32_t number = kNoBucket;
    size_t source = 0;
    const bool fromMessageID = CutReferences::IsMessageID(key);
    if (key != CutReferences::kStarts) {
      source = first_ + CutReferences::SourceRecord(key);
      number = lineBody_[Field(source, !fromMessageID)];
      if (number == lineBody_[Field(record, true)]) continue;
    }
    // Both are "<" and the body of the source's line, which the numbers hold a copy of.
    std::string_view text;
    if (key == CutReferences::kStarts) {
      text = "0";
    } else if (number != kNoBucket) {
      keyText.assign(1, '<').append(numbers.Body(number));
      text = keyText;
    } else {
      text = fromMessageID ? Line(source, kMessageIDLine)
                           : FirstReference(Line(source, kReferencesLine));
    }
    if (corrected_.size() + text.size() + 1 >= kNoBucket) return false;
    correctedAt_[i] = static_cast<uint32_t>(corrected_.size());
    corrected_.append(text).push_back('\n');
    // The line moves to the group of its new key.
    uint32_t& body = lineBody_[Field(record, true)];
    if (body != kNoBucket) --groupStart_[body + 1];
    if (number != kNoBucket) ++groupStart_[number + 1];
    body = number;
    firstChar_[Field(record, true)] = text[0];
  }
  if (corrected_.empty()) correctedAt_.clear();
  return true;
}

void ThreadIndex::FillGroups() {
  const size_t fields = lineBody_.size();
  // The groups are visited in no order: fetch a few lines ahead.
  constexpr size_t kAhead = 16;
  // groupStart_[b + 1] holds the number of lines of group b.
  for (uint32_t b = 0; b < bodies_; ++b) groupStart_[b + 1] += groupStart_[b];
  entries_.resize(groupStart_[bodies_]);
  // Fill each group from its start, which leaves groupStart_[b] at the start of group b + 1;
  // then move the starts back into place.
  for (size_t f = 0; f < fields; ++f) {
    if (f + kAhead < fields && lineBody_[f + kAhead] != kNoBucket) {
      __builtin_prefetch(&groupStart_[lineBody_[f + kAhead]], 1);
    }
    const uint32_t b = lineBody_[f];
    if (b == kNoBucket) continue;
    const size_t record = first_ + f / 2;
    const bool references = f % 2 != 0;
    const bool corrected = references && !correctedAt_.empty() && correctedAt_[f / 2] != kNoBucket;
    entries_[groupStart_[b]++] = Entry{static_cast<uint32_t>(
        record << 3 | (corrected ? 4 : 0) | (references ? 2 : 0) | (Unread(record) ? 1 : 0))};
  }
  for (uint32_t b = bodies_; b > 0; --b) groupStart_[b] = groupStart_[b - 1];
  groupStart_[0] = 0;
}

std::string_view ThreadIndex::Lead(std::string_view key) const {
  std::string_view body;
  if (!LineBody(key, &body) || key[0] != '<' || body.size() + 1 != key.size()) return key;
  // The first indexed record with the key as its Message-ID.
  size_t named = first_;
  while (named < records_.size() && Line(named, kMessageIDLine) != key) ++named;
  if (named == records_.size() || !records_[named].reply) return key;
  const std::string_view first = FirstReference(Line(named, kReferencesLine));
  return first == "0" ? Line(named, kMessageIDLine) : first;
}

ThreadIndex::Key ThreadIndex::MessageIDKey(size_t record) const {
  const size_t field = Field(record, false);
  return Key{Line(record, kMessageIDLine), firstChar_[field], lineBody_[field],
             records_[record].idEndsAtBody};
}

ThreadIndex::Key ThreadIndex::FirstReferenceKey(size_t record) const {
  const size_t field = Field(record, true);
  // "<" and the line's body: the group and the first character decide.
  if (lineBody_[field] != kNoBucket) return Key{{}, firstChar_[field], lineBody_[field], true};
  return Key{FirstReference(Line(record, kReferencesLine)), firstChar_[field], kNoBucket, false};
}

bool ThreadIndex::Matches(Entry entry, const Key& key) const {
  const size_t record = entry.RecordIndex();
  if (firstChar_[Field(record, entry.IsReferences())] != key.first) return false;
  if (key.whole) return true;
  // The key goes on after its body: compare the rest of the line.
  const std::string_view text =
      Line(record, entry.IsReferences() ? kReferencesLine : kMessageIDLine);
  return text.size() >= key.text.size() &&
         std::memcmp(text.data() + 1, key.text.data() + 1, key.text.size() - 1) == 0;
}

bool ThreadIndex::LineBeginsWith(size_t record, int line, const Key& key) const {
  const std::string_view text = Line(record, line);
  return text.size() >= key.text.size() && FirstCharacter(record, line) == key.first &&
         std::memcmp(text.data() + 1, key.text.data() + 1, key.text.size() - 1) == 0;
}

int ThreadIndex::CountThreadFields(const Key& key) {
  if (key.group == kNoBucket && key.text.empty()) return 0;
  int count = 0;
  if (key.group == kNoBucket) {
    for (size_t record = first_; record < records_.size(); ++record) {
      for (int line : {kMessageIDLine, kReferencesLine}) {
        if (LineBeginsWith(record, line, key)) {
          Blank(record, line == kReferencesLine);
          ++count;
        }
      }
    }
    return count;
  }
  for (uint32_t e = groupStart_[key.group]; e < groupStart_[key.group + 1]; ++e) {
    const Entry entry = entries_[e];
    if (Matches(entry, key)) {
      Blank(entry.RecordIndex(), entry.IsReferences());
      ++count;
    }
  }
  return count;
}

int ThreadIndex::CountUnreadThreadRecords(const Key& key) {
  if (key.group == kNoBucket && key.text.empty()) return 0;
  int count = 0;
  if (key.group == kNoBucket) {
    for (size_t record = first_; record < records_.size(); ++record) {
      bool matched = false;
      if (LineBeginsWith(record, kMessageIDLine, key)) {
        Blank(record, false);
        matched = true;
      }
      if (!Unread(record)) continue;
      if (LineBeginsWith(record, kReferencesLine, key)) {
        Blank(record, true);
        matched = true;
      }
      if (matched) ++count;
    }
    return count;
  }
  // A record's Message-ID line comes before its References line in a group, so a record that
  // matches twice is seen twice in a row and counted once.
  uint32_t lastCounted = UINT32_MAX;
  for (uint32_t e = groupStart_[key.group]; e < groupStart_[key.group + 1]; ++e) {
    const Entry entry = entries_[e];
    if (entry.IsReferences() && !entry.IsUnread()) continue;
    if (!Matches(entry, key)) continue;
    Blank(entry.RecordIndex(), entry.IsReferences());
    if (entry.IsUnread() && entry.RecordIndex() != lastCounted) {
      ++count;
      lastCounted = entry.RecordIndex();
    }
  }
  return count;
}

bool ThreadIndex::KeyHasNoEarlierRecord(const Key& key, size_t current) const {
  if (key.group == kNoBucket && key.text.empty()) return true;
  if (key.group == kNoBucket) {
    for (size_t record = first_; record < records_.size(); ++record) {
      if (LineBeginsWith(record, kMessageIDLine, key)) return false;
    }
    for (size_t record = first_; record < current; ++record) {
      if (LineBeginsWith(record, kReferencesLine, key)) return false;
    }
    return true;
  }
  for (uint32_t e = groupStart_[key.group]; e < groupStart_[key.group + 1]; ++e) {
    const Entry entry = entries_[e];
    if (entry.IsReferences() && entry.RecordIndex() >= current) continue;
    if (Matches(entry, key)) return false;
  }
  return true;
}

bool ThreadIndex::UnreadKeyHasNoEarlierRecord(const Key& key, size_t current) const {
  if (key.group == kNoBucket && key.text.empty()) return true;
  if (key.group == kNoBucket) {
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
  const uint32_t begin = groupStart_[key.group], end = groupStart_[key.group + 1];
  // The first record holding the key as its Message-ID decides, when it is unread.
  for (uint32_t e = begin; e < end; ++e) {
    const Entry entry = entries_[e];
    if (entry.IsReferences() || !Matches(entry, key)) continue;
    if (entry.IsUnread()) return false;
    break;
  }
  for (uint32_t e = begin; e < end && entries_[e].RecordIndex() < current; ++e) {
    const Entry entry = entries_[e];
    if (entry.IsReferences() && entry.IsUnread() && Matches(entry, key)) return false;
  }
  return true;
}
