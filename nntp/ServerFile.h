// What the small per-server files of the data directory have in common ("TrustedCertificates",
// "PlainLogins"): a server is named by host and port, one line of blank-separated fields each,
// and the file is read only when it is a regular file, never through a link or from a pipe.
#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A news server as these files name it: the host in lower case and the port.
struct ServerKey {
  std::string host;
  int port = 0;
  auto operator<=>(const ServerKey&) const = default;
};

// The key of `host` on `port` (the host put in lower case).
ServerKey MakeServerKey(std::string_view host, int port);
// Whether `host` can stand in a line (no blank, no control byte, not empty, at most 255 bytes).
bool IsServerFileHost(std::string_view host);
// Whether `port` can stand in a line (1 to 65535).
inline bool IsServerFilePort(int port) { return port >= 1 && port <= 65535; }
// The blank-separated fields of each line of `text` (LF or CR LF ends); empty lines are left
// out. Fields are views into `text`.
std::vector<std::vector<std::string_view>> ServerFileLines(std::string_view text);

// How reading one of these files went.
enum class ServerFileRead {
  kRead,     // `*out` holds its bytes (at most the limit)
  kMissing,  // there is no such file (or it cannot be read): nothing remembered
  kRefused,  // something other than a regular file stands there (a link, a pipe, a directory)
};
// Reads at most `maxBytes` of the file at `path` without following a link at it and without
// waiting on a pipe.
ServerFileRead ReadServerFile(const std::string& path, size_t maxBytes, std::string* out);
