// A CAPABILITIES answer from the server: any bytes are read without harm, and what is found
// does not depend on how the lines end (CR LF or LF).
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzCheck.h"
#include "nntp/Capabilities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string answer(reinterpret_cast<const char*>(data), size);
  const ServerCapabilities found = ParseCapabilities(answer);
  std::string crlf;
  for (char c : answer) {
    if (c == '\r') continue;
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  if (answer.find('\r') == std::string::npos) {
    const ServerCapabilities again = ParseCapabilities(crlf);
    FUZZ_CHECK(again.starttls == found.starttls);
    FUZZ_CHECK(again.compressDeflate == found.compressDeflate);
    FUZZ_CHECK(again.modeReader == found.modeReader);
  }
  return 0;
}
