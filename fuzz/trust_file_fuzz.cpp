// The trusted-certificates file of the data directory: any bytes parse to entries the writer
// can keep, old lines (a host alone) on port 563, and writing them out and reading them back
// gives the same entries.
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzCheck.h"
#include "nntp/ServerFile.h"
#include "nntp/TrustStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const TrustEntries entries = ParseTrustFile(text);
  for (const auto& [server, fingerprint] : entries) {
    FUZZ_CHECK(IsTrustHost(server.host));
    FUZZ_CHECK(IsServerFilePort(server.port));
    FUZZ_CHECK(MakeServerKey(server.host, server.port) == server);
    FUZZ_CHECK(IsFingerprint(fingerprint));
  }
  FUZZ_CHECK(ParseTrustFile(FormatTrustFile(entries)) == entries);
  return 0;
}
