// The certificates the user chose to trust although they did not verify: one SHA-256
// fingerprint per news server host, kept in the file "TrustedCertificates" of the data
// directory (mode 0600), one "HOST FINGERPRINT" line each.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

// The entries of a trust file's text: lines of a host, one blank and a fingerprint (pairs of
// hexadecimal digits joined by colons, 32 pairs); other lines are skipped. A later line for a
// host replaces an earlier one. Hosts are kept in lower case.
std::map<std::string, std::string> ParseTrustFile(std::string_view text);
// The file's text for `entries`, one line each, sorted by host.
std::string FormatTrustFile(const std::map<std::string, std::string>& entries);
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

  // The fingerprint trusted for `host`, or empty.
  std::string TrustedFingerprint(const std::string& host);
  // Trusts `fingerprint` for `host` from now on (replacing the one before) and rewrites the
  // file; false with a reason when it could not be written.
  bool Trust(const std::string& host, const std::string& fingerprint, std::string* err);

 private:
  std::map<std::string, std::string> Load();

  std::string path_;
  std::mutex mutex_;
};
