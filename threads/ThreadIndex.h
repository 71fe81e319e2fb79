// An index of one group file's records by Message-ID, built once per thread-list build, that
// answers the thread lookups (count a thread, does a record open its thread's row) without
// scanning the whole file for each row.
//
// How it works: a key matches a line when the line begins with the key. For a key with a ">"
// after its first character, every line it can match has the same "body" (the text from its
// second character up to and including the first ">" after it), and blanking a counted line
// changes only its first character, never its body. So the Message-ID and References lines are
// grouped by body once; a lookup compares the key with the current text of the lines of one group
// only, in record order. Keys without such a ">" (malformed lines) are answered by scanning the
// file, as the plain lookups do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class ThreadIndex {
 public:
  // Where the lines of one record lie in the area (offsets; the area is below 4 GiB).
  struct Record {
    uint32_t start[6];
    uint32_t end;  // end of the References line (its LF, or the end of the area)

    uint32_t Length(int line) const {
      return (line == 5 ? end : start[line + 1] - 1) - start[line];
    }
  };

  // Reads the complete records of the area and groups the lines of the records from `first` on.
  // The area stays the caller's and must outlive the index; the counting lookups blank lines in
  // it. False when the area is too large to index.
  bool Build(char* area, size_t size, size_t first);

  size_t RecordCount() const { return records_.size(); }
  const Record& RecordAt(size_t index) const { return records_[index]; }
  std::string_view Line(size_t record, int line) const {
    const Record& r = records_[record];
    return std::string_view(area_ + r.start[line], r.Length(line));
  }
  bool Unread(size_t record) const;

  // The lookups, over the indexed records (those from `first` on). `current` is a record index.
  int CountThreadFields(std::string_view key);
  int CountUnreadThreadRecords(std::string_view key);
  bool KeyHasNoEarlierRecord(std::string_view key, size_t current) const;
  bool UnreadKeyHasNoEarlierRecord(std::string_view key, size_t current) const;

 private:
  static constexpr uint32_t kNoGroup = UINT32_MAX;
  static constexpr uint32_t kScan = UINT32_MAX - 1;

  // The group of lines a key can match: a group number, kNoGroup (no line can match) or kScan.
  uint32_t GroupOfKey(std::string_view key) const;
  // The group of a line's body, added when `add` is set; kNoGroup when the line has no body.
  uint32_t GroupOf(std::string_view line, bool add);
  uint32_t Find(std::string_view body, uint32_t hash) const;
  bool Matches(uint32_t record, int line, std::string_view key) const;
  size_t FirstOffset() const;

  char* area_ = nullptr;
  size_t size_ = 0;
  uint32_t first_ = 0;
  std::vector<Record> records_;

  // Bodies of the groups, as offsets into the area, and an open-addressing table of group numbers.
  std::vector<uint32_t> bodyStart_, bodyLength_, bodyHash_;
  std::vector<uint32_t> table_;
  uint32_t mask_ = 0;

  // Per group, the records whose Message-ID (ids_) or References (refs_) line is in it, in record
  // order: entries idStart_[g] to idStart_[g + 1] of ids_, likewise for refs_.
  std::vector<uint32_t> idStart_, ids_, refStart_, refs_;
};
