// Status lines from the server: the leading number is read as strtol reads it, clamped to int,
// and the text for any code is never empty and fits its buffer.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/support/FuzzCheck.h"
#include "nntp/ResponseText.h"
#include "nntp/StatusLine.h"

namespace {

int ClampedStrtol(const char* text) {
  long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const char* text = line.c_str();

  const int number = LeadingNumber(text);
  FUZZ_CHECK(number == ClampedStrtol(text));
  const int code = StatusCode(text);
  FUZZ_CHECK(code == (std::strlen(text) < 3 ? kNoStatusCode : number));

  char general[64];
  std::memset(general, 'x', sizeof general);
  const char* shown = ResponseText(code, general, sizeof general);
  FUZZ_CHECK(shown != nullptr && shown[0] != '\0');
  if (shown == general) FUZZ_CHECK(std::memchr(general, '\0', sizeof general) != nullptr);
  // A buffer too small for the generated text gets it cut, never overrun.
  char* tiny = new char[5];
  shown = ResponseText(code, tiny, 5);
  FUZZ_CHECK(shown != nullptr && shown[0] != '\0');
  if (shown == tiny) FUZZ_CHECK(std::memchr(tiny, '\0', 5) != nullptr);
  delete[] tiny;
  ActionForCode(code);
  return 0;
}
