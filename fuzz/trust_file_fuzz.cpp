// The trusted-certificates file of the data directory: any bytes parse to entries the writer
// can keep, and writing them out and reading them back gives the same entries.
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzCheck.h"
#include "nntp/TrustStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto entries = ParseTrustFile(text);
  for (const auto& [host, fingerprint] : entries) {
    FUZZ_CHECK(IsTrustHost(host));
    FUZZ_CHECK(IsFingerprint(fingerprint));
  }
  FUZZ_CHECK(ParseTrustFile(FormatTrustFile(entries)) == entries);
  return 0;
}
