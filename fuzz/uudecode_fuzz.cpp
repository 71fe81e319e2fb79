// The uudecoder: whatever a file holds, the decoded bytes and the saved name stay within bounds,
// and the three forms of line end (LF, CR LF, and the stored article's blank before LF) decode
// alike.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/LineEnds.h"
#include "binaries/UUDecode.h"

namespace {

void CheckName(const std::string& name) {
  const std::string safe = SanitizeAttachmentName(name);
  FUZZ_CHECK(!safe.empty() && safe != "." && safe != "..");
  FUZZ_CHECK(safe.size() <= kMaxSavedNameBytes);
  FUZZ_CHECK(safe.find('/') == std::string::npos);
  for (char c : safe) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  // Only a uuencoded file can begin in what is decoded.
  const std::string input = WithoutLinesBeginning(raw, "=ybegin");
  const DecodeResult result = DecodeBinary(input);
  // A line gives 63 bytes at most (characters it lacks at its end count as blanks).
  size_t lines = 1;
  for (char c : input) lines += c == '\n';
  FUZZ_CHECK(result.bytes.size() <= 63 * lines);
  FUZZ_CHECK((result.status == DecodeStatus::kDecoded) == !result.bytes.empty());
  FUZZ_CHECK(result.status == DecodeStatus::kDecoded || result.status == DecodeStatus::kNoData ||
             result.status == DecodeStatus::kNothing ||
             result.status == DecodeStatus::kIncomplete);
  FUZZ_CHECK((result.status == DecodeStatus::kDecoded) == result.problem.empty() ||
             result.status == DecodeStatus::kNothing);
  FUZZ_CHECK(result.name.find('\n') == std::string::npos);
  CheckName(result.name);

  if (input.find('\r') == std::string_view::npos) {
    for (std::string_view end : {"\r\n", " \n"}) {
      const DecodeResult other = DecodeBinary(ReplaceLineEnds(input, end));
      FUZZ_CHECK(other.status == result.status);
      FUZZ_CHECK(other.bytes == result.bytes);
      FUZZ_CHECK(other.name == result.name);
    }
  }
  DecodeBinary(raw);
  return 0;
}
