/*
 * Turns the text file of per-server login answers into a map and back, and serves lookups and
 * changes from it. Nothing is cached: Recall parses the file on each call, and Remember reads it,
 * changes one entry and replaces the whole file. Lines the parser skips never reach the map, so
 * they are gone after the next write.
 */
#include "nntp/PlainLogins.h"

#include "nntp/ServerAddress.h"
#include "platform/storage/AtomicFile.h"

namespace {

// A few lines per server; anything beyond this is not ours.
constexpr size_t kMaxPlainLoginsBytes = 1 << 20;

constexpr std::string_view kAllowedWord = "allowed";
constexpr std::string_view kTlsSeenWord = "starttls";

}  // namespace

PlainLoginEntries ParsePlainLogins(std::string_view text) {
  PlainLoginEntries entries;
  for (const auto& fields : ServerFileLines(text)) {
    if (fields.size() != 3 || !IsServerFileHost(fields[0])) continue;
    const int port = PortNumber(fields[1]);
    // PortNumber gives 0 for "0", "70000" and "abc" alike, so this one test drops them all.
    if (port == 0) continue;
    PlainLogin what;
    if (fields[2] == kAllowedWord) {
      what = PlainLogin::kAllowed;
    } else if (fields[2] == kTlsSeenWord) {
      what = PlainLogin::kTlsSeen;
    } else {
      continue;
    }
    entries[MakeServerKey(fields[0], port)] = what;
  }
  return entries;
}

std::string FormatPlainLogins(const PlainLoginEntries& entries) {
  std::string text;
  for (const auto& [server, what] : entries) {
    // kUnknown has no word of its own; let through, it would be written as starttls by the choice
    // below.
    if (what == PlainLogin::kUnknown || !IsServerFileHost(server.host) ||
        !IsServerFilePort(server.port)) {
      continue;
    }
    text += server.host + ' ' + std::to_string(server.port) + ' ';
    text += what == PlainLogin::kAllowed ? kAllowedWord : kTlsSeenWord;
    text += '\n';
  }
  return text;
}

PlainLoginEntries PlainLoginStore::Load(bool* refused) const {
  std::string text;
  const ServerFileRead read = ReadServerFile(path_, kMaxPlainLoginsBytes, &text);
  if (refused != nullptr) *refused = read == ServerFileRead::kRefused;
  // A missing file and a refused one both give an empty map; only `*refused` tells them apart.
  return read == ServerFileRead::kRead ? ParsePlainLogins(text) : PlainLoginEntries{};
}

PlainLogin PlainLoginStore::Recall(const std::string& host, int port, bool* refused) const {
  const PlainLoginEntries entries = Load(refused);
  auto found = entries.find(MakeServerKey(host, port));
  return found == entries.end() ? PlainLogin::kUnknown : found->second;
}

bool PlainLoginStore::Remember(const std::string& host, int port, PlainLogin what,
                               std::string* err) {
  // FormatPlainLogins would silently leave such a server out, and the write could still succeed
  // with nothing remembered.
  if (!IsServerFileHost(host) || !IsServerFilePort(port)) {
    if (err) *err = "not a server the file can keep";
    return false;
  }
  PlainLoginEntries entries = Load(nullptr);
  const ServerKey key = MakeServerKey(host, port);
  if (what == PlainLogin::kUnknown) {
    entries.erase(key);
  } else {
    entries[key] = what;
  }
  return WriteFileAtomically(path_, FormatPlainLogins(entries), 0600, err);
}
