// The From split: the name and the address are pieces of the header as it stands, the name never
// keeps a quote, the cut copies fit their buffers, and the usual forms built from any name and
// address split back into them.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "index/FromHeader.h"

namespace {

bool HasAnyOf(std::string_view text, std::string_view chars) {
  return text.find_first_of(chars) != std::string_view::npos;
}

// `field` holds a NUL within `capacity`, no CR or LF, and is a prefix of `value` without them
// (as a string: up to the first NUL).
void CheckCutCopy(const char* field, size_t capacity, std::string_view value) {
  const void* nul = std::memchr(field, '\0', capacity);
  FUZZ_CHECK(nul != nullptr);
  std::string_view copied(field, static_cast<const char*>(nul) - field);
  std::string plain;
  for (char c : value) {
    if (c == '\0') break;
    if (c != '\r' && c != '\n') plain += c;
  }
  FUZZ_CHECK(!HasAnyOf(copied, "\r\n"));
  FUZZ_CHECK(plain.compare(0, copied.size(), copied) == 0);
  FUZZ_CHECK(copied.size() == std::min(plain.size(), capacity - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const FromParts parts = SplitFromHeader(input);
  FUZZ_CHECK(input.find(parts.name) != std::string_view::npos);
  FUZZ_CHECK(input.find(parts.address) != std::string_view::npos);
  FUZZ_CHECK(parts.name.find('"') == std::string::npos);

  // Capacities as small as one byte, on the heap so that a write past them is caught.
  const size_t authorCapacity = size == 0 ? 1 : 1 + data[0] % 160;
  const size_t emailCapacity = size < 2 ? 1 : 1 + data[1] % 160;
  char* author = new char[authorCapacity];
  char* email = new char[emailCapacity];
  SplitFromInto(input, author, authorCapacity, email, emailCapacity);
  CheckCutCopy(author, authorCapacity, parts.name);
  CheckCutCopy(email, emailCapacity, parts.address);
  delete[] author;
  delete[] email;

  // The input as a name and an address, split at its first NUL.
  const size_t cut = input.find('\0');
  if (cut == std::string_view::npos) return 0;
  const std::string name(input.substr(0, cut));
  const std::string address(input.substr(cut + 1));
  if (HasAnyOf(name, std::string_view("<>()\"\0", 6)) ||
      HasAnyOf(address, std::string_view("<>()\"\0", 6))) {
    return 0;
  }
  if (!address.empty()) {
    const FromParts angle = SplitFromHeader(name + " <" + address + ">");
    FUZZ_CHECK(angle.name == name + " " && angle.address == address);
    const FromParts quoted = SplitFromHeader("\"" + name + "\" <" + address + ">");
    FUZZ_CHECK(quoted.name == name && quoted.address == address);
    const FromParts bare = SplitFromHeader("<" + address + ">");
    FUZZ_CHECK(bare.name.empty() && bare.address == address);
  }
  const FromParts comment = SplitFromHeader(address + " (" + name + ")");
  FUZZ_CHECK(comment.name == name && comment.address == address + " ");
  return 0;
}
