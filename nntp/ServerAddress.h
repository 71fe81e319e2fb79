// Where the news server setting points. The setting keeps the forms users type:
//   host, host:port, 192.0.2.1, 192.0.2.1:port       plain NNTP, port 119 unless given
//   [2001:db8::1], [2001:db8::1]:port, 2001:db8::1    an IPv6 address (brackets to give a port)
//   nntps://host[:port]  nntps://[::1][:port]          TLS from the first byte, port 563 unless given
//   nntp://host[:port]                                 plain NNTP, as the bare forms
#pragma once

#include <string>
#include <string_view>

struct ServerAddress {
  std::string host;  // a name, a dotted IPv4 address or an IPv6 address without brackets
  int port = 0;
  bool tls = false;  // TLS from the first byte (nntps://)
};

// The port in `digits` (decimal, 1 to 65535, nothing else), or 0 when it is no port.
int PortNumber(std::string_view digits);

// The usual port of news over TLS.
inline constexpr int kNntpsPort = 563;

// Splits `setting` into host, port and TLS. A trailing ":N" with N a decimal port from 1 to
// 65535 names the port; anything else is all host name, on `defaultPort` (563 for nntps://).
// A host with more than one colon and no brackets is an IPv6 address on the default port.
ServerAddress SplitServerAddress(const char* setting, int defaultPort);
