#include "nntp/ServerAddress.h"

#include <cstring>

ServerAddress SplitServerAddress(const char* setting, int defaultPort) {
  ServerAddress address;
  address.host = setting ? setting : "";
  address.port = defaultPort;
  size_t colon = address.host.rfind(':');
  if (colon == std::string::npos || colon + 1 == address.host.size()) return address;
  const std::string digits = address.host.substr(colon + 1);
  if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
    return address;
  }
  int port = std::stoi(digits);
  if (port < 1 || port > 65535) return address;
  address.host.resize(colon);
  address.port = port;
  return address;
}
