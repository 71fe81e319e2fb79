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
// lines) are answered by scanning the file, as the plain lookups do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "threads/LargeAllocation.h"

class ThreadIndex {
 public:
  static constexpr uint32_t kNoBucket = UINT32_MAX;

  // Where the lines of one record lie in the area (offsets; the area is below 4 GiB).
  struct Record {
    uint32_t start[6];
    uint32_t end;  // end of the References line (its LF, or the end of the area)
    bool unread;

    uint32_t Length(int line) const {
      return (line == 5 ? end : start[line + 1] - 1) - start[line];
    }
  };

  // Reads the complete records of the area and buckets the lines of the records from `first` on.
  // The area stays the caller's and must outlive the index; the counting lookups blank lines in
  // it. False when the area is too large to index.
  bool Build(char* area, size_t size, size_t first);

  size_t RecordCount() const { return records_.size(); }
  std::string_view Line(size_t record, int line) const {
    const Record& r = records_[record];
    return std::string_view(area_ + r.start[line], r.Length(line));
  }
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
  struct Entry {
    uint32_t code;  // record << 2 | references << 1 | unread
    uint32_t start;
    uint32_t RecordIndex() const { return code >> 2; }
    bool IsReferences() const { return (code & 2) != 0; }
    bool IsUnread() const { return (code & 1) != 0; }
  };

  bool Matches(const Entry& entry, std::string_view key) const;
  size_t FirstOffset() const;

  char* area_ = nullptr;
  size_t size_ = 0;
  uint32_t first_ = 0;
  template <typename T>
  using Table = std::vector<T, LargeAllocator<T>>;
  Table<Record> records_;
  uint32_t mask_ = 0;
  // The bucket of each indexed line: entry 2 * (record - first) for the Message-ID line, the next
  // for the References line.
  Table<uint32_t> lineBucket_;
  // The lines of bucket b are entries bucketStart_[b] to bucketStart_[b + 1], in record order.
  Table<uint32_t> bucketStart_;
  Table<Entry> entries_;
};
