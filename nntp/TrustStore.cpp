/*
 * Keeps a text file that maps lower-case hosts to certificate fingerprints. A lookup and a change
 * both reload the whole file under the store's mutex, so no entries are cached between calls and
 * another instance's change shows at the next call. Reading and writing apply the same two form
 * checks, so a malformed line is dropped on loading and not written back.
 */
#include "nntp/TrustStore.h"

#include <algorithm>

#include "platform/storage/AtomicFile.h"

namespace {

// A trust file is a few lines per server; anything beyond this is not ours.
constexpr size_t kMaxTrustFileBytes = 1 << 20;
// Each of the 32 pairs takes three characters with its colon, less the colon after the last: 95.
constexpr size_t kFingerprintBytes = 32 * 3 - 1;

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  return lower;
}

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool IsFingerprint(std::string_view fingerprint) {
  if (fingerprint.size() != kFingerprintBytes) return false;
  for (size_t i = 0; i < fingerprint.size(); ++i) {
    // Positions repeat in threes: indexes 2, 5 up to 92 must be colons, the others upper-case
    // digits.
    if (i % 3 == 2 ? fingerprint[i] != ':' : !IsUpperHex(fingerprint[i])) return false;
  }
  return true;
}

bool IsTrustHost(std::string_view host) {
  if (host.empty() || host.size() > 255) return false;
  // Taken as unsigned, bytes from 0x80 up pass; as negative values they would count as below the
  // blank.
  return std::none_of(host.begin(), host.end(),
                      [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

std::map<std::string, std::string> ParseTrustFile(std::string_view text) {
  std::map<std::string, std::string> entries;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a final newline the rest is the last line, and emptying the text ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t blank = line.find(' ');
    if (blank == std::string_view::npos) continue;
    std::string_view host = line.substr(0, blank);
    std::string_view fingerprint = line.substr(blank + 1);
    if (!IsTrustHost(host) || !IsFingerprint(fingerprint)) continue;
    entries[Lower(host)] = std::string(fingerprint);
  }
  return entries;
}

std::string FormatTrustFile(const std::map<std::string, std::string>& entries) {
  std::string text;
  for (const auto& [host, fingerprint] : entries) {
    if (!IsTrustHost(host) || !IsFingerprint(fingerprint)) continue;
    text += host;
    text += ' ';
    text += fingerprint;
    text += '\n';
  }
  return text;
}

std::map<std::string, std::string> TrustStore::Load() {
  std::string text;
  if (!ReadFileLimited(path_, kMaxTrustFileBytes, &text)) return {};
  return ParseTrustFile(text);
}

std::string TrustStore::TrustedFingerprint(const std::string& host) {
  std::lock_guard<std::mutex> hold(mutex_);
  auto entries = Load();
  auto found = entries.find(Lower(host));
  // Empty also results when the file could not be read, since Load() then returns no entries.
  return found == entries.end() ? std::string() : found->second;
}

bool TrustStore::Trust(const std::string& host, const std::string& fingerprint,
                       std::string* err) {
  if (!IsTrustHost(host) || !IsFingerprint(fingerprint)) {
    if (err) *err = "not a host and fingerprint the file can keep";
    return false;
  }
  // Held from loading to writing, so that two threads using this store cannot overwrite each
  // other's new entry.
  std::lock_guard<std::mutex> hold(mutex_);
  auto entries = Load();
  entries[Lower(host)] = fingerprint;
  return WriteFileAtomically(path_, FormatTrustFile(entries), 0600, err);
}
