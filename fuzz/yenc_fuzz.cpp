// The yEnc decoder: whatever a file holds, nothing damaged or incomplete comes out as decoded
// bytes, any bytes encoded come back, and LF, CR LF and the stored article's blank before LF
// decode alike where no line ends in a blank already.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/LineEnds.h"
#include "binaries/UUDecode.h"

namespace {

// `bytes` as one single-part yEnc file with its CRC32, blanks and tabs escaped at line ends.
std::string Encode(std::string_view bytes) {
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", Crc32(bytes));
  std::string text = "=ybegin line=64 size=" + std::to_string(bytes.size()) + " name=f\n";
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i] + 42);
    const bool last = line.size() >= 63 || i + 1 == bytes.size();
    if (c == 0 || c == '\n' || c == '\r' || c == '=' || ((c == ' ' || c == '\t') && last)) {
      line += '=';
      c = static_cast<unsigned char>(c + 64);
    }
    line += static_cast<char>(c);
    if (last) {
      text += line + "\n";
      line.clear();
    }
  }
  return text + "=yend size=" + std::to_string(bytes.size()) + " crc32=" + crc + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  // Only a yEnc file can begin in what is decoded.
  const std::string input = WithoutLinesBeginning(raw, "begin");
  const DecodeResult result = DecodeBinary(input);
  FUZZ_CHECK(result.bytes.size() <= size);
  if (result.status == DecodeStatus::kDecoded) {
    FUZZ_CHECK(result.problem.empty());
  } else {
    FUZZ_CHECK(result.bytes.empty());
    FUZZ_CHECK(result.status == DecodeStatus::kNothing || !result.problem.empty());
  }

  if (input.find('\r') == std::string_view::npos &&
      input.find(" \n") == std::string_view::npos && !input.ends_with(' ')) {
    for (std::string_view end : {"\r\n", " \n"}) {
      const DecodeResult other = DecodeBinary(ReplaceLineEnds(input, end));
      FUZZ_CHECK(other.status == result.status);
      FUZZ_CHECK(other.bytes == result.bytes);
    }
  }

  // The encoded file begins on the first line: no line of its data comes before it.
  const DecodeResult back = DecodeBinary(Encode(raw));
  FUZZ_CHECK(back.status == (size == 0 ? DecodeStatus::kNoData : DecodeStatus::kDecoded));
  FUZZ_CHECK(back.bytes == raw);
  return 0;
}
