/*
 * Reads line-based text files keyed by server, cuts them into lines and fields, and builds the map
 * key. The fields are views into the caller's text, so that text has to outlive them.
 */
#include "nntp/ServerFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/storage/AtomicFile.h"

ServerKey MakeServerKey(std::string_view host, int port) {
  ServerKey key{std::string(host), port};
  std::transform(key.host.begin(), key.host.end(), key.host.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  return key;
}

// A blank or line feed inside a host would split its line differently on reading; bytes from 0x80
// up pass.
bool IsServerFileHost(std::string_view host) {
  if (host.empty() || host.size() > 255) return false;
  return std::none_of(host.begin(), host.end(),
                      [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

std::vector<std::vector<std::string_view>> ServerFileLines(std::string_view text) {
  std::vector<std::vector<std::string_view>> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without the npos case, npos + 1 wraps to 0 and the last line would be read again forever.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> fields;
    // One blank between fields: two blanks in a row make an empty field, which no line of
    // ours has, so such a line is no line of ours.
    while (true) {
      size_t blank = line.find(' ');
      fields.push_back(line.substr(0, blank));
      if (blank == std::string_view::npos) break;
      line = line.substr(blank + 1);
    }
    // An empty line yields one empty field and is dropped; " 119" yields two and is left for the
    // caller to judge.
    if (fields.size() > 1 || !fields.front().empty()) lines.push_back(std::move(fields));
  }
  return lines;
}

ServerFileRead ReadServerFile(const std::string& path, size_t maxBytes, std::string* out) {
  switch (ReadDataFile(path, maxBytes, out)) {
    case DataFileRead::kRead:
      return ServerFileRead::kRead;
    case DataFileRead::kNotPlain:
      return ServerFileRead::kRefused;
    // Whatever else ReadDataFile reports comes out as missing, so callers cannot tell those causes
    // apart.
    default:
      return ServerFileRead::kMissing;
  }
}
