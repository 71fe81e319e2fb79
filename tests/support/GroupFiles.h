// Group files written by hand for tests and benchmarks: six-line records after a stamp line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TestRecord {
  std::string subject;
  std::string author;
  std::string date;
  std::string messageID;
  std::string flag;        // "1" unread, "0" read
  std::string references;  // "0" when there are none
};

// The record's six lines.
std::string RecordText(const TestRecord& record);
// A whole group file: the stamp line "990101 010000\n" and the records.
std::string GroupFileText(const std::vector<TestRecord>& records);
// The record area of such a file (what follows the stamp line).
std::string RecordAreaText(const std::vector<TestRecord>& records);

// The read flag lines of a group file's records, one after another ("0" and "1" as written).
std::string ReadFlagsOf(const std::string& file);
// The group file with the read flags of its records set to `flags`, one character a record.
std::string WithReadFlags(const std::string& file, const std::string& flags);

// A large group file for measurements: about 30% of the records start threads, the others reply
// with one to five references to a thread that started earlier; about one thread in eight has
// its starting article missing. Half of the records are unread. Fixed by `seed`.
std::string GenerateGroupArea(size_t records, uint32_t seed);
// A record area whose thread "<big@thread>" holds `threadArticles` records among `otherRecords`
// records of other threads.
std::string GenerateBigThreadArea(size_t threadArticles, size_t otherRecords, uint32_t seed);
