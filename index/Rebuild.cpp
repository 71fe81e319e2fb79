// How the purge works: GROUP and a bare STAT name the group's oldest article on the server. The
// group file is read from the front in pieces until the record of that article; when it is at
// least the third record, the stamp line and the rest of the file from that record on are copied
// into a replacement, byte for byte, and renamed over the file. Records keep their bytes, so the
// only bytes that may differ between the old file and its kept part are read flags marked by the
// reader meanwhile: after the rename the old file (still open) is compared with what was copied,
// and every flag marked there is marked in the new file too.
#include "index/Rebuild.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

#include "index/GroupFile.h"
#include "index/GroupFileStore.h"
#include "nntp/NewsConnection.h"
#include "platform/storage/AtomicFile.h"
#include "reader/ArticleFetch.h"

namespace {

constexpr mode_t kGroupFileMode = 0644;
constexpr size_t kPieceBytes = size_t{1} << 20;
// A Message-ID line longer than any a server may send is no Message-ID.
constexpr size_t kMaxIDBytes = 1024;

struct Closer {
  int fd;
  ~Closer() { close(fd); }
};

// The Message-ID of a status line: from its first "<" to its first ">" after it.
std::string StatusMessageID(const char* line) {
  const char* open = std::strchr(line, '<');
  if (open == nullptr) return "";
  const char* close = std::strchr(open, '>');
  return close ? std::string(open, close + 1) : "";
}

// What one walk over a group file's records found.
struct RecordWalk {
  bool found = false;
  size_t index = 0;                // records before the one found (all records when not found)
  uint64_t offset = 0;             // file offset of the record found
  std::deque<std::string> newest;  // Message-IDs of the last records walked, newest last
};

// Walks the records of `fd` from the end of its stamp line until the one whose Message-ID is
// `id`.
bool WalkRecords(int fd, const std::string& id, RecordWalk* walk) {
  std::vector<char> piece(kPieceBytes);
  uint64_t at = kStampLineBytes;
  uint64_t recordStart = at;
  size_t line = 0;
  std::string current;
  bool tooLong = false;
  for (;;) {
    ssize_t got = ReadAllAt(fd, piece.data(), piece.size(), static_cast<off_t>(at));
    if (got < 0) return false;
    if (got == 0) return true;
    const size_t size = static_cast<size_t>(got);
    for (size_t i = 0; i < size;) {
      const void* lf = std::memchr(piece.data() + i, '\n', size - i);
      const size_t end = lf ? static_cast<const char*>(lf) - piece.data() : size;
      const size_t inRecord = line % kRecordLines;
      if (inRecord == kMessageIDLine && !tooLong) {
        if (current.size() + (end - i) > kMaxIDBytes) {
          tooLong = true;
        } else {
          current.append(piece.data() + i, end - i);
        }
      }
      if (lf == nullptr) break;
      if (inRecord == kMessageIDLine) {
        if (!tooLong && current == id) {
          walk->found = true;
          walk->offset = recordStart;
          return true;
        }
        walk->newest.push_back(tooLong ? std::string() : current);
        if (walk->newest.size() > GroupPurge::kNewestChecked) walk->newest.pop_front();
        current.clear();
        tooLong = false;
      }
      if (inRecord == kRecordLines - 1) {
        ++walk->index;
        recordStart = at + end + 1;
      }
      ++line;
      i = end + 1;
    }
    at += size;
  }
}

// Copies the stamp line and the bytes of `fd` from `from` on into a replacement of `path`;
// `copied` is the number of bytes copied after the stamp line. False when the replacement could
// not be written, with the reason in `*err`.
bool CopyKeptPart(int fd, uint64_t from, const std::string& path, uint64_t* copied,
                  std::string* err) {
  AtomicFileWriter writer;
  if (!writer.Open(path, kGroupFileMode, err)) return false;
  std::vector<char> piece(kPieceBytes);
  if (ReadAllAt(fd, piece.data(), kStampLineBytes, 0) != static_cast<ssize_t>(kStampLineBytes)) {
    return false;
  }
  writer.Write(std::string_view(piece.data(), kStampLineBytes));
  for (uint64_t at = from;;) {
    ssize_t got = ReadAllAt(fd, piece.data(), piece.size(), static_cast<off_t>(at));
    if (got < 0) return false;
    if (got == 0) break;
    std::string_view bytes(piece.data(), static_cast<size_t>(got));
    // A failed write is kept by the writer, and its Commit gives the reason.
    if (!writer.Write(bytes)) break;
    *copied += bytes.size();
    at += static_cast<uint64_t>(got);
  }
  return writer.Commit(err);
}

}  // namespace

bool RebuildGroupFile(GroupFileStore& store, const std::string& fileName, RebuildKind kind,
                      const std::string& stamp, std::string* err) {
  if (!GroupFileStore::IsGroupFileName(fileName) || stamp.size() != kStampLineBytes - 1) {
    return false;
  }
  switch (kind) {
    case RebuildKind::kLast500:
      return unlink(store.PathOf(fileName).c_str()) == 0 || errno == ENOENT;
    case RebuildKind::kFullGroup:
      return store.Rewrite(fileName, stamp + "\n", err);
    case RebuildKind::kFromLastRead: {
      GroupFileCopy copy;
      if (!store.Read(fileName, &copy)) return false;
      size_t records = 0;
      while (copy.RecordOffset(records) < copy.AreaSize()) ++records;
      if (records == 0) return false;
      // The last whole record: six lines from its start (a torn one after it is left out).
      const size_t start = copy.RecordOffset(records - 1);
      std::string_view area(copy.Area(), copy.AreaSize());
      size_t end = start;
      for (int i = 0; i < kRecordLines; ++i) end = area.find('\n', end) + 1;
      std::string_view last = area.substr(start, end - start);
      size_t idStart = 0;
      for (int i = 0; i < kMessageIDLine; ++i) idStart = last.find('\n', idStart) + 1;
      std::string_view id = last.substr(idStart, last.find('\n', idStart) - idStart);
      if (id.find('<') == std::string_view::npos || id.find('>') == std::string_view::npos) {
        return false;
      }
      return store.Rewrite(fileName, stamp + "\n" + std::string(last), err);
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
  const std::string path = store_.PathOf(fileName);
  int fd = OpenPlainFile(path, O_RDONLY);
  if (fd < 0) return store_.IsRegularOrMissing(fileName) ? Outcome::kSkipped : Outcome::kNotAFile;
  Closer closer{fd};
  struct stat info;
  char stampLine[kStampLineBytes];
  // A stamp line and at most one byte after it hold no record.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size <= static_cast<off_t>(kStampLineBytes) + 1 ||
      ReadAllAt(fd, stampLine, kStampLineBytes, 0) != static_cast<ssize_t>(kStampLineBytes) ||
      !HasStampLine(std::string_view(stampLine, kStampLineBytes))) {
    return Outcome::kSkipped;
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

  RecordWalk walk;
  if (!WalkRecords(fd, oldest.empty() ? std::string("\n") : oldest, &walk)) {
    return Outcome::kSkipped;
  }
  if (walk.found) {
    if (walk.index < 2) return Outcome::kUnchanged;
    uint64_t copied = 0;
    if (!CopyKeptPart(fd, walk.offset, path, &copied, err)) return Outcome::kUnchanged;
    if (onReplaced) onReplaced();
    // Flags marked in the old file after their part was copied go into the new file. The new
    // file is read back rather than kept in memory: the kept part of a large group is many
    // megabytes, and pieces that match whole are passed over with one comparison.
    int copyFd = OpenPlainFile(path, O_RDONLY);
    if (copyFd < 0) return Outcome::kCut;
    Closer copyCloser{copyFd};
    std::vector<char> piece(kPieceBytes), copyPiece(kPieceBytes);
    for (uint64_t done = 0; done < copied;) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.size(), copied - done));
      ssize_t got = ReadAllAt(fd, piece.data(), want, static_cast<off_t>(walk.offset + done));
      ssize_t gotCopy =
          ReadAllAt(copyFd, copyPiece.data(), want, static_cast<off_t>(kStampLineBytes + done));
      if (got <= 0 || gotCopy <= 0) break;
      const size_t size = static_cast<size_t>(std::min(got, gotCopy));
      if (std::memcmp(piece.data(), copyPiece.data(), size) != 0) {
        for (size_t i = 0; i < size; ++i) {
          if (piece[i] == kReadFlag && copyPiece[i] == kUnreadFlag) {
            store_.MarkReadAt(fileName, kStampLineBytes + done + i);
          }
        }
      }
      done += size;
    }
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
  if (!store_.Rewrite(fileName, std::string_view(stampLine, kStampLineBytes), err)) {
    return Outcome::kUnchanged;
  }
  return Outcome::kWiped;
}
