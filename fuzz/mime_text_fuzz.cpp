// The reader's MIME and header decoding: whatever an article holds, the body shown and the
// header values shown are valid UTF-8, and a decoded header value is one line without NULs.
// The input is the header text, a NUL and the body text; without a NUL it is all body.
#include <glib.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "reader/MimeText.h"

namespace {

bool IsUtf8(const std::string& text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  const std::string_view header = cut == std::string_view::npos ? "" : input.substr(0, cut);
  const std::string_view body = cut == std::string_view::npos ? input : input.substr(cut + 1);

  FUZZ_CHECK(IsUtf8(BodyForDisplay(header, body)));

  // Every header line's value, as a row or a reader field would show it.
  std::string_view lines = header;
  while (!lines.empty()) {
    const size_t lf = lines.find('\n');
    std::string_view line = lines.substr(0, lf);
    lines.remove_prefix(lf == std::string_view::npos ? lines.size() : lf + 1);
    const size_t colon = line.find(':');
    const std::string shown = DecodeHeaderText(
        colon == std::string_view::npos ? line : line.substr(colon + 1));
    FUZZ_CHECK(IsUtf8(shown));
    FUZZ_CHECK(shown.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
  }
  return 0;
}
