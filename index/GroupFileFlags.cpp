// The store's read flags in place: marking every record read, marking chosen records read or
// unread, and the unread count of a file, kept in UnreadCounts and counted again only when the
// file was changed otherwise than through the store.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "index/GroupFile.h"
#include "index/GroupFileStore.h"
#include "index/ReadFlagScanner.h"
#include "platform/storage/AtomicFile.h"

namespace {

// The pieces a file is read in for a pass over its flags.
constexpr size_t kFlagPieceBytes = size_t{256} << 10;
// The most of a record read to reach its flag line.
constexpr size_t kMaxRecordHeadBytes = 64 * 1024;

}  // namespace

UnreadCounts::FileState GroupFileStore::StateOf(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return {};
  return {static_cast<uint64_t>(info.st_ino), static_cast<uint64_t>(info.st_size),
          static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool GroupFileStore::MarkAllRead(std::string_view name, FlagMarking* out) {
  *out = FlagMarking();
  if (!IsGroupFileName(name)) return false;
  const int fd = OpenPlainFile(PathOf(name), O_RDWR);
  if (fd < 0) return false;
  char stamp[kStampLineBytes];
  if (ReadAllAt(fd, stamp, sizeof stamp, 0) != static_cast<ssize_t>(sizeof stamp) ||
      !HasStampLine(std::string_view(stamp, sizeof stamp))) {
    close(fd);
    return false;
  }
  std::vector<char> piece(kFlagPieceBytes);
  ReadFlagScanner scanner(kStampLineBytes);
  uint64_t at = kStampLineBytes;
  for (;;) {
    const ssize_t got = ReadAllAt(fd, piece.data(), piece.size(), static_cast<off_t>(at));
    if (got < 0) out->failed = true;
    if (got <= 0) break;
    scanner.MarkRead(piece.data(), static_cast<size_t>(got));
    // The bytes between two flags go back as they were read: only flags change in place.
    const size_t from = scanner.ChangedFrom(), to = scanner.ChangedTo();
    if (from < to &&
        !WriteAllAt(fd, piece.data() + from, to - from, static_cast<off_t>(at + from))) {
      out->failed = true;
    }
    for (uint64_t flag : scanner.TakeLateFlags()) {
      if (!WriteAllAt(fd, &kReadFlag, 1, static_cast<off_t>(flag))) out->failed = true;
    }
    at += static_cast<uint64_t>(got);
    if (static_cast<size_t>(got) < piece.size()) break;
  }
  out->changed = scanner.Unread();
  if (out->failed) {
    counts_->Forget(std::string(name));
  } else {
    counts_->AllRead(std::string(name), StateOf(fd));
  }
  close(fd);
  return true;
}

bool GroupFileStore::MarkRecords(std::string_view name, const std::vector<uint64_t>& recordOffsets,
                                 bool unread, FlagMarking* out) {
  *out = FlagMarking();
  if (!IsGroupFileName(name)) return false;
  const int fd = OpenPlainFile(PathOf(name), O_RDWR);
  if (fd < 0) return false;
  const char wanted = unread ? kUnreadFlag : kReadFlag;
  std::string bytes;
  uint64_t firstUnread = UINT64_MAX;
  for (uint64_t offset : recordOffsets) {
    // The record from its start: four lines, the flag line "0\n" or "1\n", and its last line's
    // LF somewhere after, read in growing pieces.
    const uint64_t start = kStampLineBytes + offset;
    size_t flagAt = 0;
    bool whole = false;
    for (size_t want = 1024; !whole && want <= kMaxRecordHeadBytes; want *= 4) {
      bytes.resize(want);
      const ssize_t got = ReadAllAt(fd, bytes.data(), want, static_cast<off_t>(start));
      bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
      size_t pos = 0;
      int line = 0;
      for (; line < kRecordLines; ++line) {
        const size_t lf = bytes.find('\n', pos);
        if (lf == std::string::npos) break;
        if (line == kReadFlagLine) flagAt = pos;
        pos = lf + 1;
      }
      whole = line == kRecordLines;
      if (static_cast<size_t>(std::max<ssize_t>(got, 0)) < want) break;
    }
    if (!whole || bytes[flagAt + 1] != '\n' ||
        (bytes[flagAt] != kReadFlag && bytes[flagAt] != kUnreadFlag) || bytes[flagAt] == wanted) {
      continue;
    }
    if (WriteAllAt(fd, &wanted, 1, static_cast<off_t>(start + flagAt))) {
      ++out->changed;
      firstUnread = std::min(firstUnread, start);
    } else {
      out->failed = true;
    }
  }
  if (out->changed > 0) {
    const int64_t delta = static_cast<int64_t>(out->changed);
    counts_->FlagsChanged(std::string(name), unread ? delta : -delta, StateOf(fd));
  }
  close(fd);
  // The next fetch marks read only the records after the remembered one's start: a record
  // before it made unread must be marked with them.
  Newest newest;
  if (unread && out->changed > 0 && ReadNewest(name, &newest) && newest.unreadFrom > firstUnread) {
    newest.unreadFrom = firstUnread;
    if (!WriteNewest(name, &newest)) out->failed = true;
  }
  return true;
}

uint64_t GroupFileStore::UnreadCount(std::string_view name) const {
  if (!IsGroupFileName(name)) return 0;
  const std::string key(name);
  const int fd = OpenPlainFile(PathOf(name), O_RDONLY);
  if (fd < 0) return 0;
  const UnreadCounts::FileState state = StateOf(fd);
  if (std::optional<uint64_t> known = counts_->Known(key, state)) {
    close(fd);
    return *known;
  }
  const uint64_t mark = counts_->ChangeMark(key);
  std::vector<char> piece(kFlagPieceBytes);
  ReadFlagScanner scanner(kStampLineBytes);
  bool read = true;
  for (uint64_t at = kStampLineBytes;;) {
    const ssize_t got = ReadAllAt(fd, piece.data(), piece.size(), static_cast<off_t>(at));
    if (got < 0) read = false;
    if (got <= 0) break;
    scanner.Count(piece.data(), static_cast<size_t>(got));
    at += static_cast<uint64_t>(got);
    if (static_cast<size_t>(got) < piece.size()) break;
  }
  // The file as it was counted: a change meanwhile makes the count one to do again.
  if (read && StateOf(fd) == state) counts_->Store(key, mark, state, scanner.Unread());
  close(fd);
  return scanner.Unread();
}

void GroupFileStore::SetUnreadListener(std::function<void()> listener) {
  counts_->SetListener(std::move(listener));
}
