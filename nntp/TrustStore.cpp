/*
 * Converts between the trust file's text and a map keyed by server, and answers or records trust
 * through that map. Nothing is cached: each lookup and each change reads the file again under the
 * store's mutex, and a change then rewrites it whole.
 */
#include "nntp/TrustStore.h"

#include "nntp/ServerAddress.h"
#include "platform/storage/AtomicFile.h"

namespace {

// A trust file is a few lines per server; anything beyond this is not ours.
constexpr size_t kMaxTrustFileBytes = 1 << 20;
// 32 pairs of digits and the 31 colons between them: 95 characters.
constexpr size_t kFingerprintBytes = 32 * 3 - 1;

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool IsFingerprint(std::string_view fingerprint) {
  if (fingerprint.size() != kFingerprintBytes) return false;
  for (size_t i = 0; i < fingerprint.size(); ++i) {
    // Colons belong at indexes 2, 5, up to 92; the last index, 94, is a digit.
    if (i % 3 == 2 ? fingerprint[i] != ':' : !IsUpperHex(fingerprint[i])) return false;
  }
  return true;
}

bool IsTrustHost(std::string_view host) { return IsServerFileHost(host); }

TrustEntries ParseTrustFile(std::string_view text) {
  TrustEntries entries;
  for (const auto& fields : ServerFileLines(text)) {
    // Files written before ports were kept name the host alone: news over TLS on its usual port.
    const int port = fields.size() == 2 ? kNntpsPort
                     : fields.size() == 3 ? PortNumber(fields[1])
                                          : 0;
    // A line of one field or of four has port 0 by now and is dropped here.
    if (port == 0 || !IsTrustHost(fields.front()) || !IsFingerprint(fields.back())) continue;
    entries[MakeServerKey(fields.front(), port)] = std::string(fields.back());
  }
  return entries;
}

std::string FormatTrustFile(const TrustEntries& entries) {
  std::string text;
  for (const auto& [server, fingerprint] : entries) {
    if (!IsTrustHost(server.host) || !IsServerFilePort(server.port) ||
        !IsFingerprint(fingerprint)) {
      continue;
    }
    text += server.host + ' ' + std::to_string(server.port) + ' ' + fingerprint + '\n';
  }
  return text;
}

// Takes no lock: its callers already hold mutex_, which is not recursive.
TrustEntries TrustStore::Load() {
  std::string text;
  if (ReadServerFile(path_, kMaxTrustFileBytes, &text) != ServerFileRead::kRead) return {};
  return ParseTrustFile(text);
}

std::string TrustStore::TrustedFingerprint(const std::string& host, int port) {
  std::lock_guard<std::mutex> hold(mutex_);
  auto entries = Load();
  auto found = entries.find(MakeServerKey(host, port));
  return found == entries.end() ? std::string() : found->second;
}

bool TrustStore::Trust(const std::string& host, int port, const std::string& fingerprint,
                       std::string* err) {
  // Checked up front because FormatTrustFile silently drops such an entry, and the write could
  // still report success.
  if (!IsTrustHost(host) || !IsServerFilePort(port) ||
      !IsFingerprint(fingerprint)) {
    if (err) *err = "not a server and fingerprint the file can keep";
    return false;
  }
  // Held from read to write, so two threads sharing this store cannot lose each other's entry.
  std::lock_guard<std::mutex> hold(mutex_);
  auto entries = Load();
  entries[MakeServerKey(host, port)] = fingerprint;
  return WriteFileAtomically(path_, FormatTrustFile(entries), 0600, err);
}
