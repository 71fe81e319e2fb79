// The summary of one article's headers as it travels from the server's answer to the group file:
// fixed-size fields, each a NUL-terminated string cut to its capacity.
#pragma once

#include <cstddef>
#include <string_view>

struct Miniheader {
  char subject[256];
  char author[128];
  char date[80];
  char messageID[256];
  char readFlag;
  char references[5000];
};

// Size of the buffer that receives the author's e-mail address beside a record.
inline constexpr size_t kEmailCapacity = 128;

// Copies `value` into `field` of `capacity` bytes (NUL included), leaving out every CR and LF
// (a record line must stay one line) and cutting what does not fit.
void CopyField(char* field, size_t capacity, std::string_view value);

// Appends `value` (CR and LF left out) to the string already in `field`, cutting at capacity.
void AppendField(char* field, size_t capacity, std::string_view value);

// Empties every field; readFlag 1 and references "0", as for an article not yet parsed.
void ResetMiniheader(Miniheader* record);

template <size_t N>
void CopyField(char (&field)[N], std::string_view value) {
  CopyField(field, N, value);
}
