// An index of one group file's records by Message-ID, built once per thread-list build, that
// answers the thread lookups (count a thread, does a record open its thread's row) without
// scanning the whole file for each row.
//
// How it works: a key matches a line when the line begins with the key. For a key with a ">"
// after its first character, every line it can match has the same "body" (the text from its
// second character up to and including the first ">" after it), and blanking a counted line
// changes only its first character, never its body. So while the records are read, each distinct
// body of a References line or of a thread's starting article's Message-ID is given a number once
// (comparing texts then, with a copy of the body kept for it, so that the area behind the line
// being read is never read again and need not stay in memory); these are the bodies of every key
// a lookup is asked for. RecordScanner reads the records and hashes the bodies, a big area on a
// thread of its own a few blocks ahead of the numbering. A second pass gives a reply's Message-ID
// the number of its body when it has one, and none otherwise: no key can match it. The numbered
// lines are grouped by number, in record order. The current first character of every indexed
// line is kept in a table of its own, so a lookup decides from its group and that table alone,
// and reads the area only for a key that goes on after its body. Counting blanks a line in that
// table only; the area is never written. Keys without such a ">" (malformed lines) are answered
// by scanning the records.
//
// Cut references: a first reference that names a reply (the first record with that Message-ID,
// whose own first reference is "<...>") is followed to the key it leads to (CutReferences), and
// the record counts with that key as its whole References line. Which replies are named falls
// out of the body numbers: the first record holding each body as its whole Message-ID is noted
// while reading. Nothing more is built unless some reference names a reply; then the corrected
// lines are kept apart from the area, and each goes into the group of the key it now holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "threads/LargeAllocation.h"

class AreaPages;
struct ScanLayout;

// The hash the index numbers bodies by, for other small tables of Message-IDs.
uint64_t HashKeyText(std::string_view text);

class ThreadIndex {
 public:
  static constexpr uint32_t kNoBucket = UINT32_MAX;

  // Where the lines of one record lie in the area (offsets; the area is below 4 GiB).
  struct Record {
    uint32_t start[6];
    uint32_t end;  // end of the References line (its LF, or the end of the area)
    bool unread;
    bool reply;         // its first reference is "<...>"
    bool wellFormed;    // its Message-ID is "<...>" with one ">", at its end
    bool idEndsAtBody;  // its Message-ID line ends with its body's ">"

    uint32_t Length(int line) const {
      return (line == 5 ? end : start[line + 1] - 1) - start[line];
    }
  };

  // Reads the complete records of the area, follows the first references of the records from
  // `first` on that name replies (among those records only), and groups their lines. The area
  // stays the caller's and must outlive the index; it is only read, in two passes from front to
  // back that tell `pages` (when given) where they are, so that a mapped area is not held whole.
  // The bodies are compared with copies of their own, never with lines far behind. False when
  // the area is too large to index. `layout` says how the records are first read (see
  // RecordScanner); the index is the same whatever it says.
  bool Build(const char* area, size_t size, size_t first, AreaPages* pages = nullptr,
             const ScanLayout* layout = nullptr);

  size_t RecordCount() const { return records_.size(); }
  // The indexed records whose References line is "0".
  size_t StartingRecords() const { return startingRecords_; }
  // A line of a record as the lookups see it, but for blanking (see FirstCharacter): a followed
  // References line is the key it leads to.
  std::string_view Line(size_t record, int line) const {
    if (line == 5 && !corrected_.empty() && record >= first_) {
      const uint32_t at = correctedAt_[record - first_];
      if (at != kNoBucket) return CorrectedLine(at);
    }
    return FileLine(record, line);
  }
  // A line as the file held it when the index was built.
  std::string_view FileLine(size_t record, int line) const {
    const Record& r = records_[record];
    return std::string_view(area_ + r.start[line], r.Length(line));
  }
  // The first character of the Message-ID or References line of an indexed record as counted so
  // far (" " once counted); meaningless for an empty line.
  char FirstCharacter(size_t record, int line) const {
    return firstChar_[Field(record, line == kReferences)];
  }
  // The thread `key` leads to: the key itself unless it is the Message-ID of a reply (the first
  // indexed record with it), whose key it then takes. Call before counting.
  std::string_view Lead(std::string_view key) const;
  bool Unread(size_t record) const { return records_[record].unread; }

  // A key to look up: the lines that begin with it match. `first` is its first character;
  // `text` the key with its first character as filed, read only when the key has no group or
  // goes on after its body (`whole` false). An empty key (no group, no text) matches nothing.
  struct Key {
    std::string_view text;
    char first;
    uint32_t group;
    bool whole;
  };
  // The Message-ID line of an indexed record as counted so far.
  Key MessageIDKey(size_t record) const;
  // The first reference of an indexed record's References line, which begins with "<".
  Key FirstReferenceKey(size_t record) const;

  // The lookups, over the indexed records (those from `first` on). `current` is a record index.
  int CountThreadFields(const Key& key);
  int CountUnreadThreadRecords(const Key& key);
  bool KeyHasNoEarlierRecord(const Key& key, size_t current) const;
  bool UnreadKeyHasNoEarlierRecord(const Key& key, size_t current) const;

 private:
  static constexpr int kReferences = 5;
  // A line of a group: record << 3 | corrected << 2 | references << 1 | unread (the record's
  // read flag does not change while the index lives). A record is at least 12 bytes, so an area
  // below 4 GiB holds fewer than 2^29 of them.
  struct Entry {
    uint32_t code;
    uint32_t RecordIndex() const { return code >> 3; }
    bool IsCorrected() const { return (code & 4) != 0; }
    bool IsReferences() const { return (code & 2) != 0; }
    bool IsUnread() const { return (code & 1) != 0; }
  };
  // Entry 2 * (record - first) of the per-line tables is the record's Message-ID line, the next
  // its References line.
  size_t Field(size_t record, bool references) const {
    return 2 * (record - first_) + (references ? 1 : 0);
  }
  // The first record holding a body as its whole Message-ID, and whether it is a reply.
  static constexpr uint32_t kHolderIsReply = uint32_t{1} << 31;
  static constexpr uint32_t kHolderRecord = kHolderIsReply - 1;
  // Whether the record's References line, whose first character is `first`, is "0".
  static bool StartsThread(const Record& r, char first) {
    return r.Length(kReferences) == 1 && first == '0';
  }
  class BodyNumbers;
  bool ReadRecords(size_t first, BodyNumbers* numbers, std::vector<uint32_t>* holders,
                   AreaPages& passPages, const ScanLayout& layout);
  bool FollowCutReferences(const std::vector<uint32_t>& holders, const BodyNumbers& numbers);
  void FillGroups();
  std::string_view CorrectedLine(uint32_t at) const {
    return std::string_view(corrected_.data() + at, corrected_.find('\n', at) - at);
  }
  // Whether a line of the key's group begins with the key.
  bool Matches(Entry entry, const Key& key) const;
  void Blank(size_t record, bool references) { firstChar_[Field(record, references)] = ' '; }
  // For keys without a body, the plain search: does the line (as the lookups see it) begin with
  // the key.
  bool LineBeginsWith(size_t record, int line, const Key& key) const;

  const char* area_ = nullptr;
  size_t size_ = 0;
  uint32_t first_ = 0;
  template <typename T>
  using Table = std::vector<T, LargeAllocator<T>>;
  Table<Record> records_;
  // The number of each indexed line's body (kNoBucket when it has none, or for a reply's
  // Message-ID whose body no key has), and the line's first character as counted so far.
  Table<uint32_t> lineBody_;
  Table<char> firstChar_;
  uint32_t bodies_ = 0;
  size_t startingRecords_ = 0;
  // Followed References lines, each ended by LF, and where the line of each indexed record
  // begins in it (kNoBucket: not followed).
  std::string corrected_;
  Table<uint32_t> correctedAt_;
  // The lines of group b are entries groupStart_[b] to groupStart_[b + 1], in record order.
  Table<uint32_t> groupStart_;
  Table<Entry> entries_;
};
