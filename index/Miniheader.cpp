#include "index/Miniheader.h"

#include <algorithm>
#include <cstring>

namespace {

// Index of the first CR or LF in `value`, or its size.
size_t LineBreakAt(std::string_view value) {
  const char* data = value.data();
  size_t end = value.size();
  if (const void* cr = std::memchr(data, '\r', end)) end = static_cast<const char*>(cr) - data;
  if (const void* lf = std::memchr(data, '\n', end)) end = static_cast<const char*>(lf) - data;
  return end;
}

void CopyAt(char* field, size_t capacity, size_t used, std::string_view value) {
  if (capacity == 0) return;
  // Runs without CR or LF are copied whole; those two bytes are left out.
  while (!value.empty() && used + 1 < capacity) {
    size_t run = LineBreakAt(value);
    size_t take = std::min(run, capacity - 1 - used);
    std::memcpy(field + used, value.data(), take);
    used += take;
    value.remove_prefix(std::min(run + 1, value.size()));
    if (take < run) break;
  }
  field[used] = '\0';
}

}  // namespace

void CopyField(char* field, size_t capacity, std::string_view value) {
  CopyAt(field, capacity, 0, value);
}

void AppendField(char* field, size_t capacity, std::string_view value) {
  if (capacity == 0) return;
  CopyAt(field, capacity, strnlen(field, capacity - 1), value);
}

void ResetMiniheader(Miniheader* record) {
  record->subject[0] = '\0';
  record->author[0] = '\0';
  record->date[0] = '\0';
  record->messageID[0] = '\0';
  record->readFlag = 1;
  std::strcpy(record->references, "0");
}
