#include "index/GroupFileStore.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <new>

#include "index/GroupFile.h"
#include "index/GroupFileMappings.h"
#include "index/HeldMessageIDs.h"
#include "index/Miniheader.h"
#include "platform/storage/AtomicFile.h"
#include "threads/LargeAllocation.h"

namespace {

constexpr mode_t kGroupFileMode = 0644;
// Longest plain name of a group file, so that it fits a 40-byte buffer with its NUL.
constexpr size_t kMaxNameBytes = 39;
// The pieces a group file is read in while it is got ready for a fetch.
constexpr size_t kPieceBytes = size_t{1} << 20;
// Records are written to the file in pieces of about this size.
constexpr size_t kFlushBytes = 256 * 1024;
// A Message-ID line longer than this is not kept whole for the newest IDs.
constexpr size_t kMaxKeptIDBytes = 1024;
// The remembered newest article's file is one short line.
constexpr size_t kMaxNewestFileBytes = 2048;
// Longest record taken for the remembered last one, and most bytes after the remembered fetch's
// start checked for whole records (more than that is a file to go through whole).
constexpr size_t kMaxRecordBytes = size_t{1} << 20;
constexpr size_t kMaxCheckedBytes = size_t{64} << 20;

// Below this a file is copied: a mapping costs more than it saves.
constexpr size_t kMappedFileBytes = size_t{1} << 20;

// Group files and the files beside them are opened only as plain files, never through a link
// and without waiting on a pipe planted under their name.
int OpenGroupFile(const std::string& path, int flags = O_RDWR) {
  return OpenPlainFile(path, flags);
}

// Whether the bytes from `known.unreadFrom` to the end of the file are whole records (none at
// all, or the last of them beginning at `known.lastRecordAt`).
bool RecordsFrom(int fd, const GroupFileStore::Newest& known) {
  // Nothing came after it: the file ends with the remembered record, already checked.
  if (known.unreadFrom == known.size) return true;
  if (known.unreadFrom > known.lastRecordAt || known.size - known.unreadFrom > kMaxCheckedBytes) {
    return false;
  }
  std::string bytes(known.size - known.unreadFrom, '\0');
  if (ReadAllAt(fd, bytes.data(), bytes.size(), static_cast<off_t>(known.unreadFrom)) !=
      static_cast<ssize_t>(bytes.size())) {
    return false;
  }
  size_t lines = 0;
  bool lastStartsARecord = known.lastRecordAt == known.unreadFrom;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    ++lines;
    if (known.unreadFrom + i + 1 == known.lastRecordAt)
      lastStartsARecord = lines % kRecordLines == 0;
  }
  return lastStartsARecord && lines % kRecordLines == 0 && !bytes.empty() && bytes.back() == '\n';
}

}  // namespace

size_t GroupFileCopy::RecordOffset(size_t k) const {
  if (!indexed_) {
    indexed_ = true;
    const char* area = Area();
    size_t line = 0;
    size_t start = 0;
    for (size_t pos = 0; pos < areaSize_;) {
      const void* lf = std::memchr(area + pos, '\n', areaSize_ - pos);
      if (lf == nullptr) break;
      pos = static_cast<const char*>(lf) - area + 1;
      if (++line % kRecordLines == 0) {
        recordOffsets_.push_back(start);
        start = pos;
      }
    }
  }
  return k < recordOffsets_.size() ? recordOffsets_[k] : areaSize_;
}

bool GroupFileStore::IsRegularOrMissing(std::string_view name) const {
  struct stat info;
  return lstat(PathOf(name).c_str(), &info) != 0 ? errno == ENOENT : S_ISREG(info.st_mode);
}

std::string GroupFileStore::NotAFileText(std::string_view name) {
  return std::string(name) + " is not a plain file: left alone";
}

GroupFileStore::GroupFileStore(std::string dataDirectory)
    : dir_(std::move(dataDirectory)), mappings_(std::make_shared<GroupFileMappings>()) {}

bool GroupFileStore::IsGroupFileName(std::string_view name) {
  // "QX" digits ".ngf": nothing else of the data directory (the settings, the group lists) is
  // ever taken for a group file.
  constexpr std::string_view kPrefix = "QX", kSuffix = ".ngf";
  if (name.size() > kMaxNameBytes || name.size() <= kPrefix.size() + kSuffix.size() ||
      name.substr(0, kPrefix.size()) != kPrefix ||
      name.substr(name.size() - kSuffix.size()) != kSuffix) {
    return false;
  }
  std::string_view digits = name.substr(kPrefix.size(), name.size() - 6);
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string GroupFileStore::PathOf(std::string_view name) const {
  return dir_ + "/" + std::string(name);
}

bool GroupFileStore::Exists(std::string_view name) const {
  struct stat info;
  return IsGroupFileName(name) && lstat(PathOf(name).c_str(), &info) == 0;
}

bool GroupFileStore::Create(std::string_view name, std::string* err) {
  if (!IsGroupFileName(name)) return false;
  counts_->Forget(std::string(name));
  return WriteFileAtomically(PathOf(name), kPlaceholderStampLine, kGroupFileMode, err);
}

void GroupFileBytesRelease::operator()(char* bytes) const {
  if (bytes == nullptr) return;
  if (mappedBytes > 0) {
    munmap(bytes, mappedBytes);
    mappings->End();
  } else {
    delete[] bytes;
  }
}

bool GroupFileStore::Map(std::string_view name, GroupFileView* view) const {
  if (!IsGroupFileName(name)) return false;
  GroupFileCopy* copy = &view->copy_;
  copy->bytes_.reset();
  view->reader_.reset();
  int fd = OpenGroupFile(PathOf(name), O_RDONLY);
  if (fd < 0) return false;
  // The view keeps the file open for whoever reads it again after the view is gone.
  view->reader_ = std::make_shared<const GroupFileReader>(fd);
  // A file that is not mapped is copied, from the same open file.
  auto copyInstead = [&] {
    mappings_->End();
    if (ReadOpened(fd, copy)) return true;
    view->reader_.reset();
    return false;
  };
  // Counted before the size is taken, so that the file cannot be cut shorter than it.
  mappings_->Begin();
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<size_t>(info.st_size) < kMappedFileBytes) {
    return copyInstead();
  }
  const size_t size = static_cast<size_t>(info.st_size);
  // Room for the file and the two bytes after it, the file's pages mapped over the front, read
  // only so that they stay the system's cached pages: the last of them reads zeros past the
  // file's end, and a page past it stays anonymous. The page that takes the two bytes is made
  // the view's own.
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t mapped = (size + 2 + page - 1) / page * page;
  void* room = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  void* file =
      room == MAP_FAILED ? MAP_FAILED : mmap(room, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0);
  char* bytes = static_cast<char*>(room);
  const size_t tailPage = size / page * page;
  if (file == MAP_FAILED ||
      (tailPage < size && mprotect(bytes + tailPage, page, PROT_READ | PROT_WRITE) != 0)) {
    if (room != MAP_FAILED) munmap(room, mapped);
    return copyInstead();
  }
  copy->bytes_ = std::unique_ptr<char[], GroupFileBytesRelease>(
      bytes, GroupFileBytesRelease{mapped, mappings_});
  copy->recordOffsets_.clear();
  copy->indexed_ = false;
  copy->areaSize_ = size - kStampLineBytes;
  copy->Area()[copy->areaSize_] = '\n';
  copy->Area()[copy->areaSize_ + 1] = '\0';
  return true;
}

AreaPages GroupFileView::Pages() const {
  if (copy_.bytes_.get_deleter().mappedBytes == 0) return AreaPages();
  // The file's pages up to the one that holds its end, which the view has made its own.
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t fileSize = copy_.AreaSize() + kStampLineBytes;
  return AreaPages(copy_.Area(), fileSize / page * page - kStampLineBytes);
}

bool GroupFileStore::Read(std::string_view name, GroupFileCopy* copy) const {
  if (!IsGroupFileName(name)) return false;
  int fd = OpenGroupFile(PathOf(name), O_RDONLY);
  if (fd < 0) return false;
  const bool read = ReadOpened(fd, copy);
  close(fd);
  return read;
}

bool GroupFileStore::ReadOpened(int fd, GroupFileCopy* copy) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return false;
  const size_t size = static_cast<size_t>(info.st_size);
  const size_t held = std::max(size, kStampLineBytes);
  copy->bytes_.reset();
  copy->bytes_ = std::unique_ptr<char[], GroupFileBytesRelease>(new (std::nothrow) char[held + 2],
                                                                GroupFileBytesRelease{});
  copy->recordOffsets_.clear();
  copy->indexed_ = false;
  if (!copy->bytes_) return false;
  AdviseLargeBuffer(copy->bytes_.get(), held + 2);
  ssize_t got = ReadAllAt(fd, copy->bytes_.get(), size, 0);
  // A file that shrank while being read is taken as far as it was read.
  size_t have = got > 0 ? static_cast<size_t>(got) : 0;
  if (have < kStampLineBytes) {
    std::memset(copy->bytes_.get() + have, '\n', kStampLineBytes - have);
    have = kStampLineBytes;
  }
  copy->areaSize_ = have - kStampLineBytes;
  copy->Area()[copy->areaSize_] = '\n';
  copy->Area()[copy->areaSize_ + 1] = '\0';
  return true;
}

ssize_t GroupFileStore::ReadHead(std::string_view name, char* bytes, size_t size) const {
  if (!IsGroupFileName(name)) return -1;
  int fd = OpenGroupFile(PathOf(name));
  if (fd < 0) return -1;
  const ssize_t got = ReadAllAt(fd, bytes, size, 0);
  close(fd);
  return got;
}

bool GroupFileStore::HasStamp(std::string_view name) const {
  char stamp[kStampLineBytes];
  return ReadHead(name, stamp, sizeof stamp) == static_cast<ssize_t>(sizeof stamp) &&
         HasStampLine(std::string_view(stamp, sizeof stamp));
}

bool GroupFileStore::NeverFetched(std::string_view name) const {
  char head[kNewGroupFileBytes];
  const ssize_t got = ReadHead(name, head, sizeof head);
  return got >= 0 && static_cast<size_t>(got) < kNewGroupFileBytes &&
         std::string_view(head, static_cast<size_t>(got)).starts_with(kPlaceholderStampLine);
}

bool GroupFileStore::PrepareForAppend(std::string_view name, size_t newest, Prepared* out,
                                      const Newest* known) {
  *out = Prepared();
  if (!IsGroupFileName(name)) return false;
  int fd = OpenGroupFile(PathOf(name));
  if (fd < 0) return false;
  std::vector<char> piece(kPieceBytes);
  ssize_t got = ReadAllAt(fd, piece.data(), std::min(piece.size(), size_t{kStampLineBytes}), 0);
  if (got < static_cast<ssize_t>(kStampLineBytes) ||
      !HasStampLine(std::string_view(piece.data(), static_cast<size_t>(got)))) {
    close(fd);
    return false;
  }
  out->stamp.assign(piece.data(), kStampLineBytes - 1);
  // Records before the remembered fetch's were all marked read then; its own start a record,
  // which is made sure of before any flag is written.
  if (known != nullptr && !RecordsFrom(fd, *known)) known = nullptr;
  const uint64_t start =
      known ? std::max<uint64_t>(known->unreadFrom, kStampLineBytes) : uint64_t{kStampLineBytes};
  out->fromNewest = known != nullptr;
  if (known) newest = 0;
  got = ReadAllAt(fd, piece.data(), piece.size(), static_cast<off_t>(start));

  // One pass over the records: the flags set to "0" where they are not, piece by piece; where
  // the last whole record ends; the newest Message-IDs.
  uint64_t at = start;  // file offset of piece[0]
  uint64_t wholeEnd = start;
  size_t line = 0;        // index of the current line among the records' lines
  bool lineStart = true;  // the next byte begins a line
  std::string id;         // the Message-ID line being read
  bool idTooLong = false;
  std::string pendingID;  // Message-ID of the record being read
  std::deque<std::string> ids;
  size_t from = 0;
  while (got > 0) {
    const size_t size = static_cast<size_t>(got);
    bool changed = false;
    for (size_t i = from; i < size;) {
      const size_t inRecord = line % kRecordLines;
      if (lineStart && inRecord == kReadFlagLine && piece[i] != kReadFlag && piece[i] != '\n') {
        piece[i] = kReadFlag;
        changed = true;
      }
      const void* lf = std::memchr(piece.data() + i, '\n', size - i);
      const size_t end = lf ? static_cast<const char*>(lf) - piece.data() : size;
      if (inRecord == kMessageIDLine && !idTooLong) {
        if (id.size() + (end - i) > kMaxKeptIDBytes) {
          idTooLong = true;
        } else {
          id.append(piece.data() + i, end - i);
        }
      }
      if (lf == nullptr) {
        lineStart = false;
        break;
      }
      lineStart = true;
      if (inRecord == kMessageIDLine) {
        pendingID = idTooLong ? std::string() : id;
        id.clear();
        idTooLong = false;
      }
      if (inRecord == kRecordLines - 1) {
        wholeEnd = at + end + 1;
        if (newest > 0) {
          ids.push_back(std::move(pendingID));
          if (ids.size() > newest) ids.pop_front();
        }
      }
      ++line;
      i = end + 1;
    }
    if (changed && !WriteAllAt(fd, piece.data(), size, static_cast<off_t>(at))) {
      out->markFailed = true;
    }
    at += size;
    from = 0;
    if (size < piece.size()) break;
    got = ReadAllAt(fd, piece.data(), piece.size(), static_cast<off_t>(at));
  }
  if (got < 0) out->markFailed = true;
  // A record that a crash cut short would shift every record appended after it by some lines.
  if (at > wholeEnd && got >= 0) {
    GroupFileMappings::Cut cutting(*mappings_);
    if (ftruncate(fd, static_cast<off_t>(wholeEnd)) == 0) {
      out->cutTorn = true;
      at = wholeEnd;
    }
  }
  // Records before `start` were all read already (the remembered fetch's promise).
  if (out->markFailed) {
    counts_->Forget(std::string(name));
  } else {
    counts_->AllRead(std::string(name), StateOf(fd));
  }
  close(fd);
  out->size = at;
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) out->newestIDs.push_back(std::move(*it));
  return true;
}

GroupFileStore::Appender::Appender(const GroupFileStore& store, std::string_view name,
                                   uint64_t size)
    : mappings_(store.mappings_),
      fd_(IsGroupFileName(name) ? OpenGroupFile(store.PathOf(name)) : -1),
      size_(static_cast<off_t>(size)),
      counts_(store.counts_),
      name_(name) {}

GroupFileStore::Appender::~Appender() {
  if (fd_ >= 0) close(fd_);
}

void GroupFileStore::Appender::Add(const Miniheader& record, bool read) {
  lastRecordAt_ = Size();
  AppendRecord(&pending_, record, read);
  if (!read) ++pendingUnread_;
  if (pending_.size() >= kFlushBytes) Flush();
}

bool GroupFileStore::Appender::Flush() {
  if (pending_.empty() || failed_ || fd_ < 0) return Ok();
  if (WriteAllAt(fd_, pending_.data(), pending_.size(), size_)) {
    const uint64_t oldSize = static_cast<uint64_t>(size_);
    size_ += static_cast<off_t>(pending_.size());
    counts_->Appended(name_, oldSize, pendingUnread_, StateOf(fd_));
  } else {
    counts_->Forget(name_);
    failed_ = true;
    GroupFileMappings::Cut cutting(*mappings_);
    if (ftruncate(fd_, size_) != 0) {
      // Nothing more can be done about a file that can neither grow nor shrink.
    }
  }
  pending_.clear();
  pendingUnread_ = 0;
  return Ok();
}

void GroupFileStore::Appender::WriteStamp(const std::string& stamp) {
  if (fd_ >= 0 && stamp.size() == kStampLineBytes - 1 &&
      !WriteAllAt(fd_, stamp.data(), stamp.size(), 0)) {
    failed_ = true;
  }
  if (fd_ >= 0) counts_->FlagsChanged(name_, 0, StateOf(fd_));
}

std::vector<std::string> GroupFileStore::NewestMessageIDs(std::string_view name,
                                                          size_t count) const {
  std::vector<std::string> newest;
  GroupFileCopy copy;
  if (!Read(name, &copy)) return newest;
  size_t records = 0;
  while (copy.RecordOffset(records) < copy.AreaSize()) ++records;
  for (size_t k = records; k > 0 && newest.size() < count; --k) {
    const char* record = copy.Area() + copy.RecordOffset(k - 1);
    const char* line = record;
    for (size_t i = 0; i < kMessageIDLine; ++i) line = std::strchr(line, '\n') + 1;
    newest.emplace_back(line, std::strchr(line, '\n') - line);
  }
  return newest;
}

bool GroupFileStore::ReadMessageIDs(std::string_view name, uint64_t size, HeldMessageIDs* ids,
                                    uint64_t* lastRecordAt) const {
  *lastRecordAt = 0;
  // Mapped, not copied, and only while the IDs are taken: nothing cuts the file meanwhile.
  GroupFileView view;
  if (!Map(name, &view)) return false;
  const char* area = view.Area();
  const size_t length =
      size < kStampLineBytes ? 0 : std::min<uint64_t>(view.AreaSize(), size - kStampLineBytes);
  AreaPages pages = view.Pages();
  size_t line = 0;
  size_t recordAt = 0;
  for (size_t pos = 0; pos < length;) {
    const void* lf = std::memchr(area + pos, '\n', length - pos);
    if (lf == nullptr) break;
    const size_t end = static_cast<size_t>(static_cast<const char*>(lf) - area);
    if (line % kRecordLines == kMessageIDLine && end - pos <= kMaxKeptIDBytes) {
      ids->Add(std::string_view(area + pos, end - pos));
    }
    if (line % kRecordLines == kRecordLines - 1) {
      *lastRecordAt = kStampLineBytes + recordAt;
      recordAt = end + 1;
    }
    ++line;
    pos = end + 1;
    pages.Reached(pos);
  }
  pages.StartPass();
  return true;
}

std::string GroupFileStore::NewestFileName(std::string_view groupFileName) {
  std::string name(groupFileName);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ngf") == 0)
    name.resize(name.size() - 4);
  return name + ".last";
}

bool GroupFileStore::ReadNewest(std::string_view name, Newest* out) const {
  *out = Newest();
  if (!IsGroupFileName(name)) return false;
  std::string text;
  const int newestFd = OpenGroupFile(PathOf(NewestFileName(name)), O_RDONLY);
  if (newestFd < 0 || !ReadOpenedFileLimited(newestFd, kMaxNewestFileBytes, &text)) return false;
  Newest known;
  char id[kMaxKeptIDBytes + 1];
  unsigned long long number, size, inode, lastRecordAt, unreadFrom;
  if (std::sscanf(text.c_str(), "%llu %llu %llu %llu %llu %1024s", &number, &size, &inode,
                  &lastRecordAt, &unreadFrom, id) != 6) {
    return false;
  }
  known = {number, id, size, inode, lastRecordAt, unreadFrom};
  // The file as it was then: same inode and size, and the remembered last record is its last.
  int fd = OpenGroupFile(PathOf(name), O_RDONLY);
  if (fd < 0) return false;
  struct stat info;
  bool same = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<uint64_t>(info.st_size) == known.size &&
              static_cast<uint64_t>(info.st_ino) == known.inode &&
              known.lastRecordAt >= kStampLineBytes && known.lastRecordAt < known.size &&
              known.unreadFrom >= kStampLineBytes && known.unreadFrom <= known.size &&
              known.size - known.lastRecordAt <= kMaxRecordBytes;
  std::string record;
  if (same) {
    record.resize(known.size - known.lastRecordAt);
    same = ReadAllAt(fd, record.data(), record.size(), static_cast<off_t>(known.lastRecordAt)) ==
           static_cast<ssize_t>(record.size());
  }
  close(fd);
  if (!same || std::count(record.begin(), record.end(), '\n') != kRecordLines ||
      record.back() != '\n') {
    return false;
  }
  size_t idStart = 0;
  for (size_t i = 0; i < kMessageIDLine; ++i) idStart = record.find('\n', idStart) + 1;
  if (record.compare(idStart, record.find('\n', idStart) - idStart, known.messageID) != 0) {
    return false;
  }
  *out = known;
  return true;
}

bool GroupFileStore::WriteNewest(std::string_view name, const Newest* newest, std::string* err) {
  if (!IsGroupFileName(name)) return false;
  const std::string path = PathOf(NewestFileName(name));
  struct stat info;
  if (newest == nullptr || newest->messageID.empty() ||
      newest->messageID.find_first_of(" \t\r\n") != std::string::npos ||
      newest->messageID.size() > kMaxKeptIDBytes || lstat(PathOf(name).c_str(), &info) != 0 ||
      !S_ISREG(info.st_mode)) {
    unlink(path.c_str());
    return newest == nullptr;
  }
  char line[kMaxKeptIDBytes + 128];
  std::snprintf(line, sizeof line, "%llu %llu %llu %llu %llu %s\n",
                static_cast<unsigned long long>(newest->number),
                static_cast<unsigned long long>(info.st_size),
                static_cast<unsigned long long>(info.st_ino),
                static_cast<unsigned long long>(newest->lastRecordAt),
                static_cast<unsigned long long>(newest->unreadFrom), newest->messageID.c_str());
  return WriteFileAtomically(path, line, kGroupFileMode, err);
}

bool GroupFileStore::MarkReadAt(std::string_view name, uint64_t flagOffset) {
  if (!IsGroupFileName(name) || flagOffset < kStampLineBytes) return false;
  int fd = OpenGroupFile(PathOf(name));
  if (fd < 0) return false;
  char flag[2];
  bool ok = ReadAllAt(fd, flag, 2, static_cast<off_t>(flagOffset)) == 2 &&
            (flag[0] == kReadFlag || flag[0] == kUnreadFlag) && flag[1] == '\n';
  if (ok && flag[0] == kUnreadFlag) {
    ok = WriteAllAt(fd, &kReadFlag, 1, static_cast<off_t>(flagOffset));
    if (ok) counts_->FlagsChanged(std::string(name), -1, StateOf(fd));
  }
  close(fd);
  return ok;
}

bool GroupFileStore::Rewrite(std::string_view name, std::string_view bytes, std::string* err) {
  if (!IsGroupFileName(name)) return false;
  counts_->Forget(std::string(name));
  return WriteFileAtomically(PathOf(name), bytes, kGroupFileMode, err);
}

GroupFileStore::RecordRead GroupFileStore::ReadRecordHead(std::string_view name,
                                                          uint64_t recordOffset, size_t maxBytes,
                                                          RecordHead* out) const {
  *out = RecordHead();
  if (!IsGroupFileName(name)) return RecordRead::kNoFile;
  int fd = OpenGroupFile(PathOf(name), O_RDONLY);
  if (fd < 0) return RecordRead::kNoFile;
  std::string bytes(maxBytes, '\0');
  const uint64_t start = kStampLineBytes + recordOffset;
  const ssize_t got = ReadAllAt(fd, bytes.data(), bytes.size(), static_cast<off_t>(start));
  close(fd);
  bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  std::string_view lines[kReadFlagLine];
  size_t pos = 0;
  for (std::string_view& line : lines) {
    const size_t lf = bytes.find('\n', pos);
    if (lf == std::string::npos) return RecordRead::kNoRecord;
    line = std::string_view(bytes).substr(pos, lf - pos);
    pos = lf + 1;
  }
  out->subject.assign(lines[kSubjectLine]);
  out->author.assign(lines[kAuthorLine]);
  out->messageID.assign(lines[kMessageIDLine]);
  out->flagOffset = start + pos;
  return RecordRead::kRead;
}

bool GroupFileStore::LastRecord(std::string_view name, std::string* record,
                                std::string* messageID) const {
  GroupFileCopy copy;
  if (!Read(name, &copy)) return false;
  size_t records = 0;
  while (copy.RecordOffset(records) < copy.AreaSize()) ++records;
  if (records == 0) return false;
  // The last whole record: its lines from its start.
  const size_t start = copy.RecordOffset(records - 1);
  std::string_view area(copy.Area(), copy.AreaSize());
  size_t end = start;
  for (int i = 0; i < kRecordLines; ++i) end = area.find('\n', end) + 1;
  std::string_view last = area.substr(start, end - start);
  size_t idStart = 0;
  for (int i = 0; i < kMessageIDLine; ++i) idStart = last.find('\n', idStart) + 1;
  record->assign(last);
  messageID->assign(last.substr(idStart, last.find('\n', idStart) - idStart));
  return true;
}

bool GroupFileStore::Remove(std::string_view name) {
  if (!IsGroupFileName(name)) return false;
  counts_->Forget(std::string(name));
  return unlink(PathOf(name).c_str()) == 0 || errno == ENOENT;
}
