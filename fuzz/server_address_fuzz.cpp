// The server setting as typed: any text splits into a host and a port from 1 to 65535 (or the
// default), and a setting made of a split address's own parts splits the same way again.
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzCheck.h"
#include "nntp/ServerAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string setting(reinterpret_cast<const char*>(data), size);
  const ServerAddress address = SplitServerAddress(setting.c_str(), 119);
  FUZZ_CHECK(address.port >= 1 && address.port <= 65535);
  FUZZ_CHECK(address.host.size() <= setting.size());
  if (address.tls) FUZZ_CHECK(setting.size() >= 8);
  // An address with a port given again in the bracket form comes back as it was.
  if (address.host.find_first_of("[]\0", 0, 3) == std::string::npos && !address.host.empty()) {
    const std::string again = std::string(address.tls ? "nntps://" : "") + "[" + address.host +
                              "]:" + std::to_string(address.port);
    const ServerAddress split = SplitServerAddress(again.c_str(), 119);
    FUZZ_CHECK(split.host == address.host);
    FUZZ_CHECK(split.port == address.port);
    FUZZ_CHECK(split.tls == address.tls);
  }
  return 0;
}
