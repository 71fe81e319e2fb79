// The first reading of a group file's record area for the thread index: where each record's lines
// lie, its read flag, and the bodies of its Message-ID and References lines with their hashes,
// which is everything the index takes from a record that needs no other record. The area is read
// from front to back a block of records at a time; a big area is read on a thread of its own, a
// few blocks ahead of the index, which meanwhile numbers the bodies of the blocks already read.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "threads/ThreadIndex.h"

// The body of a line: from its second character up to and including the first ">" after it.
bool LineBody(std::string_view line, std::string_view* body);

// The Message-ID or References line of a record, as the first reading found it.
struct ScannedLine {
  uint32_t bodyStart;   // in the area; with bodyLength, valid when hasBody
  uint32_t bodyLength;
  uint32_t hash;        // of the body, never ThreadIndex::kNoBucket
  bool hasBody;
  char first;           // the line's first character, "\n" for an empty line
};

// Consecutive records of the area. Records before the scanner's `first` have no lines.
struct ScannedBlock {
  size_t firstRecord = 0;  // the index of records[0] among the area's records
  size_t recordCount = 0;
  std::vector<ThreadIndex::Record> records;  // recordCount of them are filled
  // Two for each record from the scanner's `first` on (Message-ID, then References); lineCount
  // of them are filled.
  std::vector<ScannedLine> lines;
  size_t lineCount = 0;
};

// How an area is read: blocks of `blockRecords` records, an area of `readAheadBytes` or more on a
// thread of its own up to `blocksAhead` blocks ahead. By default a few hundred kilobytes of the
// area lie between the reading and the numbering, and an area too small to gain from a thread
// (some twenty thousand records) is read on demand.
struct ScanLayout {
  size_t blockRecords = 2048;
  size_t blocksAhead = 4;
  size_t readAheadBytes = size_t{4} << 20;
};

class RecordScanner {
 public:
  // Reads the complete records of `area` (the last may lack its LF); the lines of records from
  // `first` on are read too. The area must outlive the scanner.
  RecordScanner(const char* area, size_t size, size_t first, const ScanLayout& layout = {});
  // Stops the reading thread, wherever it has got to.
  ~RecordScanner();
  RecordScanner(const RecordScanner&) = delete;
  RecordScanner& operator=(const RecordScanner&) = delete;

  // The next block of records in file order, or nullptr after the last. A block stays valid
  // until the next call.
  const ScannedBlock* Next();

 private:
  class LineFeeds;
  // Reads the next block into `block`; false when the area holds no more complete records.
  bool Fill(ScannedBlock* block);
  void ReadAhead();

  const char* area_;
  size_t size_;
  size_t first_;
  size_t blockRecords_;
  // Where the next block begins: the byte, the record's index, and the line feeds from there
  // on. Only the thread that reads (the reading thread, or the caller without one) uses them.
  size_t pos_ = 0;
  size_t record_ = 0;
  std::unique_ptr<LineFeeds> feeds_;
  // The blocks: without a thread, the one block read on demand.
  std::vector<ScannedBlock> blocks_;
  // With a thread: blocks read and waiting, in order, and blocks free to read into.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ScannedBlock*> ready_;
  std::deque<ScannedBlock*> free_;
  ScannedBlock* handedOut_ = nullptr;
  bool ended_ = false;    // the thread has read its last block
  bool stopping_ = false;
  std::thread thread_;
};
