// The group files of the data directory, in one place: which names are group files, creating a
// new one, reading one whole for the list builders, getting one ready for a fetch (every record
// marked read, a record torn by a crash cut away, the newest Message-IDs), appending whole
// records, marking one record read, and rewriting one by temporary file and rename.
//
// Marking read changes the flag bytes in place: the file keeps its length, so a crash in the
// middle leaves some records marked and others not, never a shifted record.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "index/AreaPages.h"
#include "index/GroupFile.h"
#include "index/GroupFileReader.h"

class HeldMessageIDs;
struct Miniheader;

// Frees the bytes of a GroupFileCopy: an allocation, or a private mapping of `mappedBytes` bytes
// (after which group files may be cut shorter again).
struct GroupFileBytesRelease {
  size_t mappedBytes = 0;
  void operator()(char* bytes) const;
};

// A group file read whole: its record area (everything after the stamp line) followed by "\n"
// and a NUL, so that the lookups may read one byte past a last line without its LF. The bytes
// are the copy's own: writing to them never changes the file.
class GroupFileCopy {
 public:
  char* Area() { return bytes_.get() + kStampLineBytes; }
  const char* Area() const { return bytes_.get() + kStampLineBytes; }
  size_t AreaSize() const { return areaSize_; }
  // The offset in the area of record `k` (from 0), or AreaSize() when the area holds fewer
  // whole records. The offsets are found once, on the first call.
  size_t RecordOffset(size_t k) const;

 private:
  friend class GroupFileStore;
  friend class GroupFileView;
  std::unique_ptr<char[], GroupFileBytesRelease> bytes_;
  size_t areaSize_ = 0;
  mutable std::vector<size_t> recordOffsets_;
  mutable bool indexed_ = false;
};

// A group file to read only, whole: its record area followed by "\n" and a NUL as in a
// GroupFileCopy, its bytes mapped from the file when it is big (shared with the system's cache,
// nothing to copy or clear), copied when it is small.
class GroupFileView {
 public:
  const char* Area() const { return copy_.Area(); }
  size_t AreaSize() const { return copy_.AreaSize(); }
  // For a pass through the area: the pages of a mapped file that it has read are given back as
  // it goes on (a copy has none to give back).
  AreaPages Pages() const;
  // The file the view was read from, held open: its bytes can be read again after the view is
  // gone, whatever has been renamed over it since.
  const std::shared_ptr<const GroupFileReader>& Reader() const { return reader_; }

 private:
  friend class GroupFileStore;
  GroupFileCopy copy_;
  std::shared_ptr<const GroupFileReader> reader_;
};

class GroupFileStore {
 public:
  explicit GroupFileStore(std::string dataDirectory);

  // Whether `name` is a group file's: "QX", decimal digits, ".ngf", fitting the main window's
  // 40-byte buffer.
  static bool IsGroupFileName(std::string_view name);

  // Whether `name` in the data directory is a regular file or nothing at all (not a link, a pipe,
  // a directory), for a refusal worth a status line.
  bool IsRegularOrMissing(std::string_view name) const;
  // The status line of a group file refused so: "QX0.ngf is not a plain file: left alone".
  static std::string NotAFileText(std::string_view name);

  std::string PathOf(std::string_view name) const;
  bool Exists(std::string_view name) const;
  // Makes a new group file holding only the placeholder stamp line.
  bool Create(std::string_view name, std::string* err);

  // Reads the whole file; false when it cannot be read or the memory cannot be had.
  bool Read(std::string_view name, GroupFileCopy* copy) const;
  // The same, to read only: a big file's bytes are mapped rather than copied. While the view
  // lives, no store of this process cuts a group file shorter (a mapping faults on bytes its
  // file lost): a thread holding one must not prepare a file for a fetch meanwhile.
  bool Map(std::string_view name, GroupFileView* view) const;
  // Whether the file begins with a stamp line (a look at its first line only).
  bool HasStamp(std::string_view name) const;

  // The newest article indexed in a group file, remembered beside it ("QX<n>.last") so that the
  // next fetch knows where to continue with one command, and what the file was like then: a file
  // changed since in any way but its read flags is not taken for the one remembered.
  struct Newest {
    uint64_t number = 0;        // the article number of the file's last record
    std::string messageID;      // its Message-ID
    uint64_t size = 0;          // the file's size after the fetch
    uint64_t inode = 0;         // and its inode (a rewrite by rename makes a new one)
    uint64_t lastRecordAt = 0;  // where the last record begins
    uint64_t unreadFrom = 0;    // records before this offset were all read after the fetch
  };
  static std::string NewestFileName(std::string_view groupFileName);
  // The remembered newest article of `name`, when there is one and the file is still as it was
  // then (its inode and size, and its last record the one remembered).
  bool ReadNewest(std::string_view name, Newest* out) const;
  // Remembers `newest` for `name` (its size and inode are filled in from the file); removes what
  // was remembered when `newest` is null. A write that failed gives its reason in `*err` (when
  // err is not null).
  bool WriteNewest(std::string_view name, const Newest* newest, std::string* err = nullptr);

  // What a fetch needs to know of a group file before it appends to it.
  struct Prepared {
    std::string stamp;                   // the 13 stamp characters
    uint64_t size = 0;                   // the file's size, a torn last record cut away
    std::vector<std::string> newestIDs;  // the newest records' Message-IDs, newest first
    bool markFailed = false;             // the flags could not all be written
    bool cutTorn = false;                // a torn last record was cut away
    bool fromNewest = false;             // only the records after the remembered fetch were
                                         // looked at, so newestIDs is empty
  };
  // Gets the file ready for appending: checks its stamp line, marks every record read, cuts a
  // last record that a crash left torn back to the last whole one, and collects the Message-IDs
  // of the `newest` newest records. The file is read in pieces, whatever its size. With `known`
  // (from ReadNewest), only the records from its unreadFrom on are marked, and nothing is
  // collected. False when the file cannot be opened or has no stamp line (it is then left as it
  // was).
  bool PrepareForAppend(std::string_view name, size_t newest, Prepared* out,
                        const Newest* known = nullptr);
  // The Message-IDs of the `count` newest whole records, newest first (the file is only read).
  std::vector<std::string> NewestMessageIDs(std::string_view name, size_t count) const;
  // Adds the Message-ID of every whole record in the first `size` bytes of the file to `ids`
  // (a big file is mapped for it, not copied); `lastRecordAt` is where the last of those records
  // begins (0 when there is none). False when the file cannot be read.
  bool ReadMessageIDs(std::string_view name, uint64_t size, HeldMessageIDs* ids,
                      uint64_t* lastRecordAt) const;

  // Appends whole records at the end of a group file, in pieces. A write that fails is undone to
  // the last whole piece, so the file never ends in half a record. Never writes through a link.
  class Appender {
   public:
    // Appends at `size` (the file's size as PrepareForAppend left it).
    Appender(const std::string& path, uint64_t size);
    ~Appender();
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;
    bool Ok() const { return fd_ >= 0 && !failed_; }
    void Add(const Miniheader& record, bool read);
    bool Flush();
    // Where the last record added begins (once flushed), and the file's size with every record
    // added so far.
    uint64_t LastRecordAt() const { return lastRecordAt_; }
    uint64_t Size() const { return static_cast<uint64_t>(size_) + pending_.size(); }
    // Writes the 13 stamp characters over the start of the file (its byte 13 stays LF).
    void WriteStamp(const std::string& stamp);

   private:
    int fd_ = -1;
    off_t size_ = -1;
    bool failed_ = false;
    std::string pending_;
    uint64_t lastRecordAt_ = 0;
  };

  // Marks the record whose read flag is at byte `flagOffset` of the file read, in place; only
  // where the byte there is "0" or "1" followed by LF. False when it is not, or the write fails.
  bool MarkReadAt(std::string_view name, uint64_t flagOffset);

  // Replaces the file with `bytes` by temporary file and rename.
  bool Rewrite(std::string_view name, std::string_view bytes, std::string* err);

 private:
  // Reads the opened file `fd` whole into `copy`.
  static bool ReadOpened(int fd, GroupFileCopy* copy);

  std::string dir_;
};
