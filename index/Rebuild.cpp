// How the purge works: GROUP and a bare STAT name the group's oldest article on the server. The
// group file is read from the front in pieces until the record of that article; when it is at
// least the third record, the stamp line and the rest of the file from that record on are copied
// into a replacement, byte for byte, and renamed over the file. Records keep their bytes, so the
// only bytes that may differ between the old file and its kept part are read flags marked by the
// reader meanwhile: after the rename the old file (still open) is compared with what was copied,
// and every flag marked there is marked in the new file too.
#include "index/Rebuild.h"

#include <cstring>
#include <string>

#include "index/GroupFile.h"
#include "index/GroupFileStore.h"
#include "nntp/NewsConnection.h"
#include "reader/ArticleFetch.h"

namespace {

// The Message-ID of a status line: from its first "<" to its first ">" after it.
std::string StatusMessageID(const char* line) {
  const char* open = std::strchr(line, '<');
  if (open == nullptr) return "";
  const char* close = std::strchr(open, '>');
  return close ? std::string(open, close + 1) : "";
}

}  // namespace

bool RebuildGroupFile(GroupFileStore& store, const std::string& fileName, RebuildKind kind,
                      const std::string& stamp, std::string* err) {
  if (!GroupFileStore::IsGroupFileName(fileName) || stamp.size() != kStampLineBytes - 1) {
    return false;
  }
  switch (kind) {
    case RebuildKind::kLast500:
      return store.Remove(fileName);
    case RebuildKind::kFullGroup:
      return store.Rewrite(fileName, stamp + "\n", err);
    case RebuildKind::kFromLastRead: {
      std::string last, id;
      if (!store.LastRecord(fileName, &last, &id)) return false;
      if (id.find('<') == std::string::npos || id.find('>') == std::string::npos) return false;
      return store.Rewrite(fileName, stamp + "\n" + last, err);
    }
  }
  return false;
}

GroupPurge::GroupPurge(NewsSession& session, GroupFileStore& store)
    : session_(session), store_(store) {}

GroupPurge::Outcome GroupPurge::Purge(const std::string& group, const std::string& fileName,
                                      std::string* err) {
  if (!GroupFileStore::IsGroupFileName(fileName) || group.empty() || group.size() > 255 ||
      group.find_first_of(" \t\r\n") != std::string::npos) {
    return Outcome::kSkipped;
  }
  GroupFileStore::OpenedFile file;
  if (!store_.OpenRecords(fileName, &file)) {
    return store_.IsRegularOrMissing(fileName) ? Outcome::kSkipped : Outcome::kNotAFile;
  }

  NewsConnection& connection = session_.Connection();
  if (!connection.Connected()) return Outcome::kSkipped;
  NewsConnection::Exchange exchange(connection);
  const std::string groupCommand = "GROUP " + group;
  if (!session_.Command(groupCommand.c_str()) || session_.LastStatus() != 211) {
    return Outcome::kSkipped;
  }
  if (!session_.Command("STAT")) return Outcome::kSkipped;
  // A server moves its low mark at its expiry run: until then the article it names may be one
  // cancelled meanwhile (423), and NEXT gives the oldest one it still holds.
  if (session_.LastStatus() == 423 && !session_.Command("NEXT")) return Outcome::kSkipped;
  if (session_.LastStatus() != 223) return Outcome::kSkipped;
  const std::string oldest = StatusMessageID(connection.StatusLine());

  GroupFileStore::RecordSearch walk;
  if (!GroupFileStore::FindRecord(file, oldest.empty() ? std::string("\n") : oldest, kNewestChecked,
                                  &walk)) {
    return Outcome::kSkipped;
  }
  if (walk.found) {
    if (walk.index < 2) return Outcome::kUnchanged;
    uint64_t copied = 0;
    if (!store_.ReplaceWithTail(fileName, file, walk.offset, &copied, err)) {
      return Outcome::kUnchanged;
    }
    if (onReplaced) onReplaced();
    // Flags marked in the old file after their part was copied go into the new file.
    store_.CarryReadFlags(fileName, file, walk.offset, copied);
    return Outcome::kCut;
  }
  if (walk.index < 2) return Outcome::kUnchanged;
  // One article cancelled or expired on its own must not wipe a group: every one of the newest
  // records the file holds must be gone.
  size_t asked = 0;
  for (const std::string& id : walk.newest) {
    if (!SendableMessageID(id)) continue;
    const std::string stat = "STAT " + id;
    if (!session_.Command(stat.c_str())) return Outcome::kUnchanged;
    if (session_.LastStatus() != 430) return Outcome::kUnchanged;
    ++asked;
  }
  if (asked == 0) return Outcome::kUnchanged;
  if (!store_.Rewrite(fileName, file.StampLine(), err)) {
    return Outcome::kUnchanged;
  }
  return Outcome::kWiped;
}
