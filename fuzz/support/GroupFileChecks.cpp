/*
 * Compares a copy taken before marking with the result byte by byte, so that the count MarkAllRead
 * returns is held against the bytes that really differ.
 */
#include "fuzz/support/GroupFileChecks.h"

#include "fuzz/support/FuzzCheck.h"
#include "index/GroupFile.h"

void MarkAllReadChecked(std::string* file) {
  const std::string before = *file;
  const size_t changed = MarkAllRead(file);
  FUZZ_CHECK(file->size() == before.size());
  size_t differing = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if ((*file)[i] == before[i]) continue;
    FUZZ_CHECK((*file)[i] == '0' && i >= kStampLineBytes);
    FUZZ_CHECK(before[i - 1] == '\n');
    ++differing;
  }
  FUZZ_CHECK(differing == changed);
  // Flags already "0" must not be counted again.
  FUZZ_CHECK(MarkAllRead(file) == 0);
}
