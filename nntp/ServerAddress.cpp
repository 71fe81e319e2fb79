/*
 * Splits a typed server setting into host, port and TLS by narrowing a view of it: scheme first,
 * then brackets, then a trailing port. What fits none of the forms is kept as the host, so
 * splitting reports no error.
 */
#include "nntp/ServerAddress.h"

#include <string_view>

namespace {

constexpr std::string_view kTlsScheme = "nntps://";
constexpr std::string_view kPlainScheme = "nntp://";

// Only `text` is folded, and only A to Z, so `prefix` has to be in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

int PortNumber(std::string_view digits) {
  // Five digits reach at most 99999, so the sum below cannot overflow; "00119" gives 119, "000119"
  // gives 0.
  if (digits.empty() || digits.size() > 5) return 0;
  int port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + (c - '0');
  }
  return port <= 65535 ? port : 0;
}

ServerAddress SplitServerAddress(const char* setting, int defaultPort) {
  ServerAddress address;
  std::string_view text = setting ? setting : "";
  address.port = defaultPort;
  if (StartsWithNoCase(text, kTlsScheme)) {
    text.remove_prefix(kTlsScheme.size());
    address.tls = true;
    address.port = kNntpsPort;
  } else if (StartsWithNoCase(text, kPlainScheme)) {
    text.remove_prefix(kPlainScheme.size());
  }
  // A URL may end with the path separator.
  if (address.tls && !text.empty() && text.back() == '/') text.remove_suffix(1);

  if (!text.empty() && text.front() == '[') {
    size_t close = text.find(']');
    if (close != std::string_view::npos) {
      std::string_view rest = text.substr(close + 1);
      // For "[::1]:8119" the rest is ":8119" and the port 8119; a lone ":" or a bad number leaves
      // 0, which fails the test below.
      int port = rest.size() > 1 && rest.front() == ':' ? PortNumber(rest.substr(1)) : 0;
      if (rest.empty() || port != 0) {
        address.host = std::string(text.substr(1, close - 1));
        if (port != 0) address.port = port;
        return address;
      }
    }
    // Brackets that do not hold an address and an optional port: all of it is the host.
    address.host = std::string(text);
    return address;
  }

  address.host = std::string(text);
  size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return address;
  // Two colons or more without brackets: an IPv6 address, which can carry no port.
  if (text.find(':') != colon) return address;
  int port = PortNumber(text.substr(colon + 1));
  if (port == 0) return address;
  // The host is cut only once the port has proved valid: "news:8119" gives "news", "news:x" stays
  // whole.
  address.host.resize(colon);
  address.port = port;
  return address;
}
