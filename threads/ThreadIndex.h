// An index of one group file's records by Message-ID, built once per thread-list build, that
// answers the thread lookups (count a thread, does a record open its thread's row) without
// scanning the whole file for each row.
//
// How it works: a key matches a line when the line begins with the key. For a key with a ">"
// after its first character, every line it can match has the same "body" (the text from its
// second character up to and including the first ">" after it), and blanking a counted line
// changes only its first character, never its body. So the Message-ID and References lines are
// put into buckets by the hash of their body once; a lookup compares the key with the current
// text of the lines of one bucket only, in record order. Bodies of different text may share a
// bucket; that costs a comparison, never a wrong answer. Keys without such a ">" (malformed
// lines) are answered by scanning the records.
//
// Cut references: a first reference that names a reply (the first record with that Message-ID,
// whose own first reference is "<...>") is followed to the key it leads to (CutReferences), and
// the record counts with that key as its whole References line. The buckets find such
// references: a bit set by the hash of every "<...>" first reference tells which replies may be
// named, and only their buckets are searched. Nothing more is built unless some reference names
// a reply; then the corrected lines are kept apart from the area, and the buckets are built
// again with each corrected line under its new key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "threads/LargeAllocation.h"

// The hash the index buckets lines by, for other small tables of Message-IDs.
uint64_t HashKeyText(std::string_view text);

class ThreadIndex {
 public:
  static constexpr uint32_t kNoBucket = UINT32_MAX;

  // Where the lines of one record lie in the area (offsets; the area is below 4 GiB).
  struct Record {
    uint32_t start[6];
    uint32_t end;  // end of the References line (its LF, or the end of the area)
    bool unread;
    bool reply;        // its first reference is "<...>"
    bool wellFormed;   // its Message-ID is "<...>" with one ">", at its end

    uint32_t Length(int line) const {
      return (line == 5 ? end : start[line + 1] - 1) - start[line];
    }
  };

  // Reads the complete records of the area, follows the first references of the records from
  // `first` on that name replies (among those records only), and buckets their lines. The area
  // stays the caller's and must outlive the index; the counting lookups blank lines in it. False
  // when the area is too large to index.
  bool Build(char* area, size_t size, size_t first);

  size_t RecordCount() const { return records_.size(); }
  // A line of a record as the lookups see it: a followed References line is the key it leads to.
  std::string_view Line(size_t record, int line) const {
    if (line == 5 && !corrected_.empty() && record >= first_) {
      const uint32_t at = correctedAt_[record - first_];
      if (at != kNoBucket) return CorrectedLine(at);
    }
    return FileLine(record, line);
  }
  // A line as the file holds it (as counted so far).
  std::string_view FileLine(size_t record, int line) const {
    const Record& r = records_[record];
    return std::string_view(area_ + r.start[line], r.Length(line));
  }
  // True when some first reference was followed to another key.
  bool Followed() const { return !corrected_.empty(); }
  // The thread `key` leads to: the key itself unless it is the Message-ID of a reply (the first
  // indexed record with it), whose key it then takes. Call before counting.
  std::string_view Lead(std::string_view key) const;
  bool Unread(size_t record) const { return records_[record].unread; }
  // The bucket of the Message-ID (line 3) or References (line 5) line of an indexed record;
  // kNoBucket when the line has no body.
  uint32_t BucketOf(size_t record, int line) const;

  // The lookups, over the indexed records (those from `first` on). `bucket` is the bucket of the
  // line the key was taken from; the key must not point into the area. `current` is a record
  // index.
  int CountThreadFields(std::string_view key, uint32_t bucket);
  int CountUnreadThreadRecords(std::string_view key, uint32_t bucket);
  bool KeyHasNoEarlierRecord(std::string_view key, uint32_t bucket, size_t current) const;
  bool UnreadKeyHasNoEarlierRecord(std::string_view key, uint32_t bucket, size_t current) const;

 private:
  // A line of a bucket: its record, whether it is the References line, the record's read flag
  // (which does not change while the index lives), and where the line begins.
  // A record is at least 12 bytes, so an area below 4 GiB holds fewer than 2^29 of them.
  struct Entry {
    uint32_t code;  // record << 3 | corrected << 2 | references << 1 | unread
    uint32_t start;  // in the area, or in corrected_ for a corrected line
    uint32_t RecordIndex() const { return code >> 3; }
    bool IsCorrected() const { return (code & 4) != 0; }
    bool IsReferences() const { return (code & 2) != 0; }
    bool IsUnread() const { return (code & 1) != 0; }
  };

  void FillBuckets();
  bool FollowCutReferences(const std::vector<uint32_t>& named);
  // The first indexed record whose Message-ID is `id` (an "<...>" text with one ">"), or
  // kNoBucket.
  uint32_t FirstWithMessageID(std::string_view id, uint32_t hash) const;
  std::string_view CorrectedLine(uint32_t at) const {
    return std::string_view(corrected_.data() + at, corrected_.find('\n', at) - at);
  }
  char* Text(const Entry& entry) const {
    return entry.IsCorrected() ? corrected_.data() + entry.start : area_ + entry.start;
  }
  bool Matches(const Entry& entry, std::string_view key) const;
  // For keys without a body, the plain search: does the line (as the lookups see it) begin with
  // the key; and blanking it.
  bool LineBeginsWith(size_t record, int line, std::string_view key) const;
  void BlankLine(size_t record, int line);

  char* area_ = nullptr;
  size_t size_ = 0;
  uint32_t first_ = 0;
  template <typename T>
  using Table = std::vector<T, LargeAllocator<T>>;
  Table<Record> records_;
  uint32_t mask_ = 0;
  // The hash of the body of each indexed line (its bucket is hash & mask_; kNoBucket when it has
  // no body): entry 2 * (record - first) for the Message-ID line, the next for the References
  // line.
  Table<uint32_t> lineHash_;
  // Followed References lines, each ended by LF (mutable: the counting blanks them too), and
  // where the line of each indexed record begins in it (kNoBucket: not followed).
  mutable std::string corrected_;
  Table<uint32_t> correctedAt_;
  // The lines of bucket b are entries bucketStart_[b] to bucketStart_[b + 1], in record order.
  Table<uint32_t> bucketStart_;
  Table<Entry> entries_;
};
