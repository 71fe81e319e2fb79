/*
 * Checks the text of the server field and compares two such texts, both by way of the host, port
 * and TLS that SplitServerAddress yields. ServerFieldProblem runs its checks in a fixed order and
 * returns the first failure, so the later ones can count on a host that is not empty. SameServer
 * refuses nothing and compares whatever the split gives.
 */
#include "config/ServerField.h"

#include <string>

#include "nntp/ServerAddress.h"

namespace {

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

bool IsAddressCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
         c == '.';
}

// The text after the scheme, if any.
std::string_view WithoutScheme(std::string_view text) {
  for (std::string_view scheme : {"nntps://", "nntp://"}) {
    if (text.size() < scheme.size()) continue;
    bool same = true;
    for (size_t i = 0; i < scheme.size() && same; ++i) {
      char c = text[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == scheme[i];
    }
    if (same) return text.substr(scheme.size());
  }
  return text;
}

}  // namespace

std::string ServerFieldProblem(std::string_view text) {
  if (text.empty()) return "Enter the news server's name.";
  for (char c : text) {
    // The cast keeps bytes from 0x80 up positive where char is signed; without it they would pass
    // for blanks.
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) {
      return "The server's name holds a blank or a control character.";
    }
  }
  // A string_view need not end in a NUL, which c_str() guarantees.
  const std::string setting(text);
  const ServerAddress address = SplitServerAddress(setting.c_str(), 119);
  const std::string_view rest = WithoutScheme(text);
  // ":119" has a single colon, at the front, so no host; "::1" has a second one and goes on as an
  // address.
  const bool nothingBeforePort =
      !rest.empty() && rest.front() == ':' && rest.find(':', 1) == std::string_view::npos;
  if (address.host.empty() || nothingBeforePort) {
    return "Enter the news server's name before the port.";
  }
  const bool ipv6 = address.host.find(':') != std::string::npos;
  // A host that kept a colon without being an IPv6 address kept a port that was no port.
  const bool oneColon = address.host.find(':') == address.host.rfind(':');
  if ((ipv6 && oneColon) || address.host.front() == '[') {
    return "The port must be a number from 1 to 65535.";
  }
  for (char c : address.host) {
    if (!(ipv6 ? IsAddressCharacter(c) : IsNameCharacter(c))) {
      return "The server's name holds characters no host name has.";
    }
  }
  // "host:" ends in a colon with no port after it.
  if (!ipv6 && !rest.empty() && rest.back() == ':') {
    return "The port must be a number from 1 to 65535.";
  }
  return "";
}

bool SameServer(std::string_view one, std::string_view other) {
  auto normal = [](std::string_view text) {
    // Port 119 is passed as the default, so a bare name equals the same name with ":119".
    ServerAddress address = SplitServerAddress(std::string(text).c_str(), 119);
    for (char& c : address.host) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return address;
  };
  const ServerAddress a = normal(one), b = normal(other);
  return a.host == b.host && a.port == b.port && a.tls == b.tls;
}
