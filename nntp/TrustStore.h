// The certificates the user chose to trust although they did not verify: one SHA-256
// fingerprint per news server (host and port), kept in the file "TrustedCertificates" of the
// data directory (mode 0600), one "HOST PORT FINGERPRINT" line each.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "nntp/ServerFile.h"

using TrustEntries = std::map<ServerKey, std::string>;

// The entries of a trust file's text: lines of a host, a port and a fingerprint (pairs of
// hexadecimal digits joined by colons, 32 pairs), one blank between them. A line of a host and a
// fingerprint alone, as files were written before ports were kept, stands for that host on
// port 563. Other lines are skipped. A later line for a server replaces an earlier one. Hosts
// are kept in lower case.
TrustEntries ParseTrustFile(std::string_view text);
// The file's text for `entries`, one line each, sorted by host and port.
std::string FormatTrustFile(const TrustEntries& entries);
// Whether `fingerprint` has the form the file keeps ("AB:CD:...", 32 upper-case pairs).
bool IsFingerprint(std::string_view fingerprint);
// Whether `host` can stand in a line of the file (no blank, no control byte, not empty, at most
// 255 bytes).
bool IsTrustHost(std::string_view host);

class TrustStore {
 public:
  // The store kept at `path`; nothing is read before the first question.
  explicit TrustStore(std::string path) : path_(std::move(path)) {}
  const std::string& Path() const { return path_; }

  // The fingerprint trusted for `host` on `port`, or empty. A link or anything but a regular
  // file at the path trusts nothing.
  std::string TrustedFingerprint(const std::string& host, int port);
  // Trusts `fingerprint` for `host` on `port` from now on (replacing the one before) and
  // rewrites the file; false with a reason when it could not be written.
  bool Trust(const std::string& host, int port, const std::string& fingerprint,
             std::string* err);

 private:
  TrustEntries Load();

  std::string path_;
  std::mutex mutex_;
};
