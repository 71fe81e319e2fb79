// Where the news server setting points: a host name or dotted IPv4 address, optionally followed
// by ":port" for a server that does not listen on the usual port.
#pragma once

#include <string>

struct ServerAddress {
  std::string host;
  int port = 0;
};

// Splits `setting` into host and port. A trailing ":N" with N a decimal port from 1 to 65535
// names the port; anything else is all host name, on `defaultPort`.
ServerAddress SplitServerAddress(const char* setting, int defaultPort);
