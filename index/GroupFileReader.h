// One group file held open to be read again later, such as by the rows of a thread list that
// show their subjects and authors only when they are drawn. It reads the file that was opened:
// one renamed over it since leaves it as it was, and what the program does to a group file in
// place (marking records read, appending records, cutting a torn last record) never moves the
// bytes of a whole record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class GroupFileReader {
 public:
  // Takes `fd`, open for reading, and closes it when done.
  explicit GroupFileReader(int fd) : fd_(fd) {}
  ~GroupFileReader();
  GroupFileReader(const GroupFileReader&) = delete;
  GroupFileReader& operator=(const GroupFileReader&) = delete;

  // Up to `length` bytes of the record area (the file after its stamp line) from `at` on, into
  // `out`: fewer when the file no longer has them, none when it cannot be read.
  void ReadArea(uint64_t at, size_t length, std::string* out) const;

 private:
  int fd_;
};
