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
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "index/AreaPages.h"
#include "index/GroupFile.h"
#include "index/GroupFileReader.h"
#include "index/UnreadCounts.h"

class GroupFileMappings;
class HeldMessageIDs;
struct Miniheader;

// Frees the bytes of a GroupFileCopy: an allocation, or a private mapping of `mappedBytes` bytes
// (after which the store that made it may cut group files shorter again).
struct GroupFileBytesRelease {
  size_t mappedBytes = 0;
  // The mappings of the store that mapped the bytes; kept so that a view outliving its store
  // still ends its mapping.
  std::shared_ptr<GroupFileMappings> mappings;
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
  // lives, this store cuts no group file shorter (a mapping faults on bytes its file lost): a
  // thread holding one must not prepare a file for a fetch meanwhile. Another store's cuts do not
  // wait for it, which is why the program has one store for its data directory (the session's).
  bool Map(std::string_view name, GroupFileView* view) const;
  // Whether the file begins with a stamp line (a look at its first line only).
  bool HasStamp(std::string_view name) const;
  // Whether the file is still as Create made it, a group never fetched into: shorter than a
  // fetched file can be and holding the placeholder stamp. False when it cannot be read.
  bool NeverFetched(std::string_view name) const;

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
    // Appends to the group file `name` of `store` at `size` (the file's size as PrepareForAppend
    // left it).
    Appender(const GroupFileStore& store, std::string_view name, uint64_t size);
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
    std::shared_ptr<GroupFileMappings> mappings_;
    int fd_ = -1;
    off_t size_ = -1;
    bool failed_ = false;
    std::string pending_;
    uint64_t lastRecordAt_ = 0;
    // The unread records in pending_, for the store's count of the file.
    std::shared_ptr<UnreadCounts> counts_;
    std::string name_;
    uint64_t pendingUnread_ = 0;
  };

  // Marks the record whose read flag is at byte `flagOffset` of the file read, in place; only
  // where the byte there is "0" or "1" followed by LF. False when it is not, or the write fails.
  bool MarkReadAt(std::string_view name, uint64_t flagOffset);

  // The first lines of a record, up to its read flag: what opening the record's article needs.
  struct RecordHead {
    std::string subject;
    std::string author;
    std::string messageID;
    uint64_t flagOffset = 0;  // where the record's read flag is in the file (for MarkReadAt)
  };
  enum class RecordRead {
    kRead,      // the lines are in the head
    kNoFile,    // the file cannot be opened
    kNoRecord,  // no whole lines up to the read flag within `maxBytes` at that offset
  };
  // Reads the record at `recordOffset` of the record area (counted from the end of the stamp
  // line), looking at no more than `maxBytes` of the file.
  RecordRead ReadRecordHead(std::string_view name, uint64_t recordOffset, size_t maxBytes,
                            RecordHead* out) const;

  // The last whole record of the file (its lines, each ended by LF; a torn one after it is left
  // out) and its Message-ID line. False when the file cannot be read or holds no whole record.
  bool LastRecord(std::string_view name, std::string* record, std::string* messageID) const;

  // Replaces the file with `bytes` by temporary file and rename.
  bool Rewrite(std::string_view name, std::string_view bytes, std::string* err);
  // Removes the file; true when it is gone (or was never there).
  bool Remove(std::string_view name);

  // A group file held open to read while the purge walks it and puts its kept part in its place:
  // it reads the file that was opened, whatever is renamed over it
  // (index/GroupFileStorePurge.cpp).
  class OpenedFile {
   public:
    OpenedFile() = default;
    ~OpenedFile();
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    // The file's stamp line, its LF included.
    const std::string& StampLine() const { return stampLine_; }

   private:
    friend class GroupFileStore;
    int fd_ = -1;
    std::string stampLine_;
  };
  // Opens a plain file with a stamp line and more than one byte after it (a file that could hold
  // a record); false when it is missing, not a plain file, or holds no record.
  bool OpenRecords(std::string_view name, OpenedFile* out) const;
  // What a walk over a file's records found.
  struct RecordSearch {
    bool found = false;
    size_t index = 0;                // records before the one found (all records when not found)
    uint64_t offset = 0;             // the file offset of the record found
    std::deque<std::string> newest;  // Message-IDs of the last records walked, newest last
  };
  // Walks the records of `file` from the front until the one whose Message-ID is `id`, keeping
  // the Message-IDs of the last `keepNewest` records before it. False when the file could not
  // be read.
  static bool FindRecord(const OpenedFile& file, const std::string& id, size_t keepNewest,
                         RecordSearch* out);
  // Puts the stamp line of `file` and its bytes from `from` on in place of `name`, by temporary
  // file and rename; `*copied` is the number of bytes copied after the stamp line. False when
  // the replacement could not be written, with the reason in `*err`.
  bool ReplaceWithTail(std::string_view name, const OpenedFile& file, uint64_t from,
                       uint64_t* copied, std::string* err);
  // Marks read in `name` (the replacement) every record marked read in `file` (the file it
  // replaced, whose `copied` bytes from `from` on were copied to it) since the copy was made.
  void CarryReadFlags(std::string_view name, const OpenedFile& file, uint64_t from,
                      uint64_t copied);

  // Read flags in place, for the marking commands and the unread counts
  // (index/GroupFileFlags.cpp). A flag is only ever counted or written where its line is "0" or
  // "1" followed by LF, in a whole record; a damaged one is passed over. Each function writes
  // only flag bytes, in place, so the file keeps its length and a crash in the middle leaves some
  // records marked and others not.
  struct FlagMarking {
    uint64_t changed = 0;  // flags written
    bool failed = false;   // a write failed: some flags may be left as they were
  };
  // Marks every unread record read, in one pass over the file in pieces; of each piece only the
  // bytes from its first to its last flag changed are written back. False when the file cannot
  // be opened or has no stamp line.
  bool MarkAllRead(std::string_view name, FlagMarking* out);
  // Sets the read flag of each record at `recordOffsets` (offsets in the record area, counted
  // from the end of the stamp line) to read or, when `unread`, to unread. Records whose flag is
  // damaged, or which are not whole, are passed over. False when the file cannot be opened.
  bool MarkRecords(std::string_view name, const std::vector<uint64_t>& recordOffsets, bool unread,
                   FlagMarking* out);
  // The number of unread records of the file: remembered from its last count and the marks and
  // appends made through this store since, and counted again (one pass) only when the file was
  // changed in another way. 0 for a file that is missing or cannot be read.
  uint64_t UnreadCount(std::string_view name) const;
  // Called from whichever thread changed a file's unread count, after the change.
  void SetUnreadListener(std::function<void()> listener);

 private:
  // Reads up to `size` bytes from the start of the group file `name` into `bytes`: how many, or
  // -1 when it is no group file's name or cannot be opened.
  ssize_t ReadHead(std::string_view name, char* bytes, size_t size) const;
  // Reads the opened file `fd` whole into `copy`.
  static bool ReadOpened(int fd, GroupFileCopy* copy);

  std::string dir_;
  // This store's mappings, shared with the views it maps.
  std::shared_ptr<GroupFileMappings> mappings_;
  // The unread count of each group file (index/GroupFileFlags.cpp), shared with the appenders.
  std::shared_ptr<UnreadCounts> counts_ = std::make_shared<UnreadCounts>();
  // What the counts know of the file open at `fd`.
  static UnreadCounts::FileState StateOf(int fd);
};
