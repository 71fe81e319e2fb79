// A binary posting read back: whatever file and name the user picks, what the poster's encoder
// writes the reader's decoder turns into exactly the same bytes under the name the begin line
// carries, in the posted form (LF), on the wire (CR LF) and as a stored article (blank, LF).
// The input's first byte is the length of the name that follows it; the rest is the file.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "compose/UUEncode.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/LineEnds.h"
#include "binaries/UUDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) return 0;
  const size_t nameLength = std::min<size_t>(static_cast<unsigned char>(input[0]), size - 1);
  const std::string_view name = input.substr(1, nameLength);
  const std::string_view bytes = input.substr(1 + nameLength);

  const std::string cleaned = BeginLineName(name);
  FUZZ_CHECK(!cleaned.empty());
  FUZZ_CHECK(cleaned.front() != ' ' && cleaned.back() != ' ');
  for (char c : cleaned) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);

  const std::string encoded = UUEncode(name, bytes);
  FUZZ_CHECK(encoded.starts_with("\nbegin 664 " + cleaned + "\n"));
  for (std::string_view end : {"\n", "\r\n", " \n"}) {
    const std::string text = ReplaceLineEnds(encoded, end);
    const DecodeResult back = DecodeBinary(text);
    FUZZ_CHECK(back.status == (bytes.empty() ? DecodeStatus::kNoData : DecodeStatus::kDecoded));
    FUZZ_CHECK(back.bytes == bytes);
    FUZZ_CHECK(back.name == cleaned);
  }
  return 0;
}
