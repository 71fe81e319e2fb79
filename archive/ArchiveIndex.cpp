#include "archive/ArchiveIndex.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "archive/ArchiveFolder.h"
#include "platform/storage/AtomicFile.h"
#include "reader/HeaderField.h"

namespace {

constexpr mode_t kIndexMode = 0644;

// Appends and rebuilds of either archive, from any thread (the reader's Keep, a posting, the
// main window's rebuild), one at a time: an append that fell between a rebuild's listing and
// its rename would be lost.
std::mutex& IndexWriteLock() {
  static std::mutex lock;
  return lock;
}

// `text` without CR and LF, cut to kArchiveFieldMax bytes; a cut never splits a UTF-8 sequence.
void AppendField(std::string* out, std::string_view text) {
  size_t start = out->size();
  for (char c : text) {
    if (c != '\r' && c != '\n') out->push_back(c);
  }
  size_t length = out->size() - start;
  if (length > kArchiveFieldMax) {
    size_t cut = kArchiveFieldMax;
    for (int back = 0;
         back < 3 && cut > 0 && (static_cast<unsigned char>((*out)[start + cut]) & 0xC0) == 0x80;
         ++back) {
      --cut;
    }
    out->resize(start + cut);
  }
  out->push_back('\n');
}

// Reads the plain file entry `name` of the directory `dirFd`, never through a link and never
// waiting on a pipe, at most `maxBytes` of it.
bool ReadPlainEntry(int dirFd, const char* name, size_t maxBytes, std::string* out) {
  out->clear();
  int fd = openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  return ReadOpenedFileLimited(fd, maxBytes, out);
}

// Walks `index` line by line: each call gives the next line without its LF; false when no
// whole line (one ending in LF) is left.
bool NextIndexLine(std::string_view index, size_t* pos, std::string_view* line) {
  if (*pos >= index.size()) return false;
  size_t end = index.find('\n', *pos);
  if (end == std::string_view::npos) return false;
  *line = index.substr(*pos, end - *pos);
  *pos = end + 1;
  return true;
}

}  // namespace

const char* ArchiveFolderName(int which) { return which == kSentArchive ? "sent" : "kept"; }

std::string ArchiveDirectoryPath(const std::string& dataDirectory, int which) {
  return dataDirectory + "/" + ArchiveFolderName(which);
}

std::string FormatArchiveRecord(std::string_view subject, std::string_view author,
                                std::string_view fileName) {
  std::string record;
  record.reserve(subject.size() + author.size() + fileName.size() + 3);
  AppendField(&record, subject);
  AppendField(&record, author);
  AppendField(&record, fileName);
  return record;
}

std::vector<ArchiveRecord> ParseArchiveIndex(std::string_view index) {
  std::vector<ArchiveRecord> records;
  if (index.size() < kArchiveIndexMinBytes) return records;
  size_t pos = 0;
  std::string_view subject, author, fileName;
  while (NextIndexLine(index, &pos, &subject) && NextIndexLine(index, &pos, &author) &&
         NextIndexLine(index, &pos, &fileName)) {
    records.push_back({std::string(subject), std::string(author), std::string(fileName)});
  }
  return records;
}

bool IsWholeArchiveIndex(std::string_view index) {
  if (index.size() < kArchiveIndexMinBytes || index.back() != '\n') return false;
  return std::count(index.begin(), index.end(), '\n') % 3 == 0;
}

bool ArchiveFileNameAt(std::string_view index, size_t i, std::string* name) {
  if (index.size() < kArchiveIndexMinBytes) return false;
  size_t pos = 0;
  std::string_view line;
  // Line 3i + 3, counting from 1: skip 3i + 2 whole lines first.
  for (size_t skip = 0; skip < 3 * i + 2; ++skip) {
    if (!NextIndexLine(index, &pos, &line)) return false;
  }
  if (!NextIndexLine(index, &pos, &line)) return false;
  name->assign(line);
  return true;
}

bool IsArchiveEntryName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name == kArchiveIndexName) return false;
  return name.find_first_of(std::string_view("/\r\n\0", 4)) == std::string_view::npos;
}

std::string AuthorFromValue(std::string_view value) {
  constexpr size_t npos = std::string_view::npos;
  // The value proper: without the blank or CR that ends every stored header line.
  std::string_view proper = value;
  if (!proper.empty() && (proper.back() == '\r' || proper.back() == ' ')) proper.remove_suffix(1);
  const char last = proper.empty() ? '\0' : proper.back();
  const size_t lt = value.find('<');
  const size_t gt = value.find('>');
  const size_t open = value.find('(');
  const size_t close = value.find(')');

  std::string_view author;
  if (last == '>' && lt != npos) {
    author = value.substr(0, lt);  // Name <address>
  } else if (last != '>' && gt != npos) {
    author = value.substr(gt + 1);  // <address> Name
  } else if (last == ')') {
    // address (Name)
    size_t end = proper.size() - 1;
    if (open != npos && open < end) author = value.substr(open + 1, end - open - 1);
  } else if (open != npos) {
    // (Name) address, or a parenthesis left open. A ")" before the "(" closes nothing.
    if (close == npos) {
      author = value.substr(open + 1);
    } else if (close > open) {
      author = value.substr(open + 1, close - open - 1);
    }
  }

  size_t quote = author.find('"');
  if (quote != npos) {
    author.remove_prefix(quote + 1);
    size_t second = author.find('"');
    if (second != npos) author = author.substr(0, second);
  }
  return std::string(author);
}

bool ArchiveEntryOf(std::string_view article, std::string* subject, std::string* author) {
  const HeaderField from = FindHeaderField(article, "From:");
  if (!from.Found()) {
    author->assign("?");
  } else if (!from.lineEnded) {
    return false;
  } else {
    *author = AuthorFromValue(from.line);
  }

  const HeaderField subjectField = FindHeaderField(article, "Subject:");
  if (!subjectField.Found()) {
    subject->assign("?");
    return true;
  }
  // A subject ends at its line's CR (or the blank a stored article has in its place is kept);
  // it never runs on into the next header.
  const std::string_view value = subjectField.line;
  size_t cr = value.find('\r');
  if (cr == std::string_view::npos && !subjectField.lineEnded) return false;
  subject->assign(value.substr(0, cr));
  return true;
}

ArchiveStore::ArchiveStore(const std::string& dataDirectory, int which)
    : dataDirectory_(dataDirectory),
      which_(which),
      directory_(ArchiveDirectoryPath(dataDirectory, which)) {}

bool ArchiveStore::HasIndex() const {
  ArchiveFolder folder(dataDirectory_, which_, false);
  struct stat st;
  return folder.IsOpen() &&
         fstatat(folder.Fd(), kArchiveIndexName, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(st.st_mode);
}

bool ArchiveStore::ReadIndex(std::string* bytes) const {
  bytes->clear();
  ArchiveFolder folder(dataDirectory_, which_, false);
  return folder.IsOpen() && ReadPlainEntry(folder.Fd(), kArchiveIndexName, kArchiveReadLimit, bytes);
}

bool ArchiveStore::ReadArticle(std::string_view name, std::string* bytes) const {
  bytes->clear();
  if (!IsArchiveEntryName(name)) return false;
  ArchiveFolder folder(dataDirectory_, which_, false);
  return folder.IsOpen() &&
         ReadPlainEntry(folder.Fd(), std::string(name).c_str(), kArchiveReadLimit, bytes);
}

namespace {

bool RebuildLocked(const ArchiveStore& store, std::string* err) {
  ArchiveFolder folder(store.DataDirectory(), store.Which(), false);
  if (!folder.IsOpen()) {
    if (err != nullptr) *err = folder.Refusal();
    return false;
  }
  // The listing walks a descriptor of its own; the folder's stays for the reads and the write.
  DIR* dir = fdopendir(dup(folder.Fd()));
  if (dir == nullptr) {
    if (err != nullptr) *err = "cannot list " + store.Directory();
    return false;
  }
  std::string index, article, subject, author;
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (!IsArchiveEntryName(name) || IsReplacementTempName(name)) continue;
    struct stat st;
    if (fstatat(folder.Fd(), name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!ReadPlainEntry(folder.Fd(), name, kArchiveReadLimit, &article)) continue;
    if (!ArchiveEntryOf(article, &subject, &author)) continue;
    index += FormatArchiveRecord(subject, author, name);
  }
  closedir(dir);
  return folder.Replace(kArchiveIndexName, index, kIndexMode, err);
}

}  // namespace

bool ArchiveStore::Rebuild(std::string* err) {
  std::lock_guard<std::mutex> lock(IndexWriteLock());
  return RebuildLocked(*this, err);
}

bool ArchiveStore::ReadListedIndex(std::string* bytes) {
  if (ReadIndex(bytes) && IsWholeArchiveIndex(*bytes)) return true;
  Rebuild(nullptr);
  return ReadIndex(bytes);
}

bool ArchiveStore::Add(std::string_view subject, std::string_view author, std::string_view fileName,
                       std::string* err) {
  if (!IsArchiveEntryName(fileName)) {
    if (err != nullptr) *err = "not an archive file name";
    return false;
  }
  std::lock_guard<std::mutex> lock(IndexWriteLock());
  std::string index;
  if (!ReadIndex(&index) || !IsWholeArchiveIndex(index)) return RebuildLocked(*this, err);
  ArchiveFolder folder(dataDirectory_, which_, false);
  return folder.AppendTo(kArchiveIndexName, FormatArchiveRecord(subject, author, fileName), err);
}
