#include "index/Miniheader.h"

#include <cstring>

namespace {

void CopyAt(char* field, size_t capacity, size_t used, std::string_view value) {
  if (capacity == 0) return;
  for (char c : value) {
    if (used + 1 >= capacity) break;
    if (c == '\r' || c == '\n') continue;
    field[used++] = c;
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
