// The file that remembers logins without TLS per server: any bytes parse to entries the writer
// can keep, and writing them out and reading them back gives the same entries.
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzCheck.h"
#include "nntp/PlainLogins.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const PlainLoginEntries entries = ParsePlainLogins(text);
  for (const auto& [server, what] : entries) {
    FUZZ_CHECK(IsServerFileHost(server.host));
    FUZZ_CHECK(IsServerFilePort(server.port));
    FUZZ_CHECK(MakeServerKey(server.host, server.port) == server);
    FUZZ_CHECK(what == PlainLogin::kAllowed || what == PlainLogin::kTlsSeen);
  }
  FUZZ_CHECK(ParsePlainLogins(FormatPlainLogins(entries)) == entries);
  return 0;
}
