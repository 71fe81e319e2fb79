// Finding the read flags of a group file's records while the file is read piece by piece, to
// count the unread records or to mark them read in the pieces before they are written back.
//
// A flag is taken only where its line (the fifth of a record) is "0" or "1" followed by LF, and
// only once its record is whole (its sixth line ended): a damaged flag is never counted nor
// written, and a last record that a crash cut short is left alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ReadFlagScanner {
 public:
  // `at`: the file offset of the first byte scanned, where a record begins.
  explicit ReadFlagScanner(uint64_t at) : at_(at) {}

  // Scans the next `size` bytes of the file, which follow those of the last call.
  void Count(const char* bytes, size_t size) { Scan(bytes, size, nullptr); }
  // The same, and sets each unread flag found to read in `bytes`. A flag whose record ended only
  // in this piece but lies in an earlier one is left there and its offset kept (LateFlags).
  void MarkRead(char* bytes, size_t size) { Scan(bytes, size, bytes); }

  // Whole records seen, and those of them whose flag said unread.
  uint64_t Records() const { return records_; }
  uint64_t Unread() const { return unread_; }
  // In MarkRead, the offsets of the piece just scanned that were changed: the first and one past
  // the last (equal when nothing was changed).
  size_t ChangedFrom() const { return changedFrom_; }
  size_t ChangedTo() const { return changedTo_; }
  // In MarkRead, file offsets of unread flags in earlier pieces, still to be written; emptied.
  std::vector<uint64_t> TakeLateFlags();

 private:
  void Scan(const char* bytes, size_t size, char* writable);
  // The LF at `pos` of the piece ends a Message-ID line: the record before is whole, and the flag
  // line begins after it.
  void MessageIDEnd(const char* bytes, size_t size, size_t pos, char* writable);
  // Reads the flag line at flagLineAt_ once its two bytes are in hand.
  void ReadFlag(const char* bytes, size_t size);
  // The record of the flag read last is whole.
  void Commit(char* writable);

  uint64_t at_;              // file offset of the piece's first byte
  unsigned line_ = 0;        // the line of its record that the next byte belongs to
  bool recordOpen_ = false;  // a record's Message-ID line has ended, its end not yet seen
  uint64_t flagLineAt_ = 0;  // where that record's flag line begins
  bool flagToRead_ = false;  // its two bytes were not all in hand yet
  bool flagUnread_ = false;  // its flag is valid and unread
  char lastByte_ = 0;        // the last byte of the previous piece
  uint64_t records_ = 0;
  uint64_t unread_ = 0;
  size_t changedFrom_ = 0;
  size_t changedTo_ = 0;
  std::vector<uint64_t> late_;
};
