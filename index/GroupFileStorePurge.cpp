// The store's side of the purge (index/Rebuild.h): a group file held open while its records are
// walked, its kept part copied byte for byte into a replacement renamed over it, and the read
// flags marked in the old file meanwhile carried into the new one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "index/GroupFile.h"
#include "index/GroupFileStore.h"
#include "platform/storage/AtomicFile.h"

namespace {

constexpr mode_t kGroupFileMode = 0644;
constexpr size_t kPieceBytes = size_t{1} << 20;
// A Message-ID line longer than any a server may send is no Message-ID.
constexpr size_t kMaxIDBytes = 1024;

}  // namespace

GroupFileStore::OpenedFile::~OpenedFile() {
  if (fd_ >= 0) close(fd_);
}

bool GroupFileStore::OpenRecords(std::string_view name, OpenedFile* out) const {
  if (!IsGroupFileName(name)) return false;
  const int fd = OpenPlainFile(PathOf(name), O_RDONLY);
  if (fd < 0) return false;
  if (out->fd_ >= 0) close(out->fd_);
  out->fd_ = fd;
  out->stampLine_.assign(kStampLineBytes, '\0');
  struct stat info;
  // A stamp line and at most one byte after it hold no record.
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
         info.st_size > static_cast<off_t>(kStampLineBytes) + 1 &&
         ReadAllAt(fd, out->stampLine_.data(), kStampLineBytes, 0) ==
             static_cast<ssize_t>(kStampLineBytes) &&
         HasStampLine(out->stampLine_);
}

bool GroupFileStore::FindRecord(const OpenedFile& file, const std::string& id, size_t keepNewest,
                                RecordSearch* walk) {
  std::vector<char> piece(kPieceBytes);
  uint64_t at = kStampLineBytes;
  uint64_t recordStart = at;
  size_t line = 0;
  std::string current;
  bool tooLong = false;
  for (;;) {
    ssize_t got = ReadAllAt(file.fd_, piece.data(), piece.size(), static_cast<off_t>(at));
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
        if (walk->newest.size() > keepNewest) walk->newest.pop_front();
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

bool GroupFileStore::ReplaceWithTail(std::string_view name, const OpenedFile& file, uint64_t from,
                                     uint64_t* copied, std::string* err) {
  if (!IsGroupFileName(name)) return false;
  AtomicFileWriter writer;
  if (!writer.Open(PathOf(name), kGroupFileMode, err)) return false;
  writer.Write(file.StampLine());
  std::vector<char> piece(kPieceBytes);
  for (uint64_t at = from;;) {
    ssize_t got = ReadAllAt(file.fd_, piece.data(), piece.size(), static_cast<off_t>(at));
    if (got < 0) return false;
    if (got == 0) break;
    std::string_view bytes(piece.data(), static_cast<size_t>(got));
    // A failed write is kept by the writer, and its Commit gives the reason.
    if (!writer.Write(bytes)) break;
    *copied += bytes.size();
    at += static_cast<uint64_t>(got);
  }
  counts_->Forget(std::string(name));
  return writer.Commit(err);
}

void GroupFileStore::CarryReadFlags(std::string_view name, const OpenedFile& file, uint64_t from,
                                    uint64_t copied) {
  // The new file is read back rather than kept in memory: the kept part of a large group is many
  // megabytes, and pieces that match whole are passed over with one comparison.
  if (!IsGroupFileName(name)) return;
  const int copyFd = OpenPlainFile(PathOf(name), O_RDONLY);
  if (copyFd < 0) return;
  std::vector<char> piece(kPieceBytes), copyPiece(kPieceBytes);
  for (uint64_t done = 0; done < copied;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.size(), copied - done));
    ssize_t got = ReadAllAt(file.fd_, piece.data(), want, static_cast<off_t>(from + done));
    ssize_t gotCopy =
        ReadAllAt(copyFd, copyPiece.data(), want, static_cast<off_t>(kStampLineBytes + done));
    if (got <= 0 || gotCopy <= 0) break;
    const size_t size = static_cast<size_t>(std::min(got, gotCopy));
    if (std::memcmp(piece.data(), copyPiece.data(), size) != 0) {
      for (size_t i = 0; i < size; ++i) {
        if (piece[i] == kReadFlag && copyPiece[i] == kUnreadFlag) {
          MarkReadAt(name, kStampLineBytes + done + i);
        }
      }
    }
    done += size;
  }
  close(copyFd);
}
