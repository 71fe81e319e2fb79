// Whole-file reading, crash-safe rewriting and appending of the files in the data directory.
// Nothing here writes through a symbolic link: a rewrite renames a fresh file over the name (a
// link there is replaced, its target untouched), and an append refuses a name that is a link.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

// Replaces the file at `path` with `bytes`. The bytes go to a fresh temporary file in the same
// directory (created exclusively with `mode`, narrowed by the process umask), which is synced and
// renamed over `path`; the directory is synced afterwards. A crash at any moment leaves either
// the old or the new content at `path`, never a mix. On failure the temporary file is removed,
// `path` is untouched, and false is returned with a reason in `*err` (when err is not null).
bool WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode,
                         std::string* err);

// The same replacement written in pieces, for content too large to hold in memory at once.
// Nothing reaches `path` before Commit; a writer destroyed or aborted before it leaves `path` as
// it was and removes its temporary file.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter() { Abort(); }
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Starts a replacement of `path` in a temporary file of its own unique name.
  bool Open(const std::string& path, mode_t mode, std::string* err);
  // Starts a replacement of `path` in the temporary file `tempPath` (the same directory), for
  // the files whose temporary name is fixed: a leftover there, file or link, is removed first.
  bool OpenWithTemp(const std::string& path, const std::string& tempPath, mode_t mode,
                    std::string* err);
  // Adds `bytes`; false once anything has failed (the reason comes with Commit).
  bool Write(std::string_view bytes);
  // Syncs the temporary file and renames it over `path`. False, with `path` untouched, when any
  // step (or an earlier Write) failed.
  bool Commit(std::string* err);
  // Gives the replacement up: the temporary file goes, `path` stays as it was.
  void Abort();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  bool OpenTemp(const std::string& path, const std::string& dir, const std::string& temp,
                mode_t mode, std::string* err);

  // Hands the buffered bytes to the temporary file.
  bool Flush();

  int fd_ = -1;
  std::string path_, dir_, temp_;
  std::string buffer_;  // bytes written but not yet handed to the file
  std::string error_;   // the first failure of a Write
};

// True when `name` (one directory entry) is the temporary file of a replacement of some file
// (WriteFileAtomically, AtomicFileWriter::Open); `*writer`, when given, is then the process id
// of the program that made it.
bool IsReplacementTempName(std::string_view name, pid_t* writer = nullptr);

// Opens the plain file at `path` with `flags` (O_RDONLY, O_RDWR, O_WRONLY | O_CREAT ...; a new
// file gets `mode`), never through a symbolic link at `path` and never waiting on a pipe planted
// there: -1 with errno ELOOP for a link, EINVAL for anything but a regular file (a pipe, a
// directory), or the open's own errno. The descriptor blocks as usual; the caller closes it.
int OpenPlainFile(const std::string& path, int flags, mode_t mode = 0);

// Opens the regular file at `path` for appending, creating it with `mode` when missing. A
// symbolic link, a pipe, a directory or any other kind of file there is refused: -1, with
// errno set. The caller closes the descriptor.
int OpenForAppend(const std::string& path, mode_t mode);

// Appends `bytes` to the file at `path` (opened as OpenForAppend does) as one whole: when not
// every byte could be written, the file is cut back to its old end and false is returned with
// a reason in `*err` (when err is not null).
bool AppendToFile(const std::string& path, std::string_view bytes, mode_t mode, std::string* err);

// Reads at most `maxBytes` bytes of the regular file at `path` into `*out` (replacing its
// content). Returns false, with `*out` empty, when the file is missing, not a regular file or
// cannot be read. A link at `path` is followed: this is for files the user chose; the files of
// the data directory are read with ReadDataFile.
bool ReadFileLimited(const std::string& path, size_t maxBytes, std::string* out);
// The same for a file the caller opened (with the flags it needs); `fd` is closed.
bool ReadOpenedFileLimited(int fd, size_t maxBytes, std::string* out);

// What became of reading a file of the data directory.
enum class DataFileRead {
  kRead,      // `*out` holds (at most maxBytes of) it
  kMissing,   // nothing of that name
  kNotPlain,  // a symbolic link, a pipe, a directory or any other kind of file: left alone
  kFailed,    // it could not be read
};
// Reads at most `maxBytes` bytes of the file of the data directory at `path` into `*out`, as
// ReadFileLimited does but never through a symbolic link at `path` itself (a file the user
// chose in a file panel may be one; the program's own files may not). `*out` is empty unless
// kRead.
DataFileRead ReadDataFile(const std::string& path, size_t maxBytes, std::string* out);

// Reads `size` bytes at offset `at`, coping with short and interrupted reads: the count read
// (short only at the end of the file), or -1.
ssize_t ReadAllAt(int fd, char* into, size_t size, off_t at);
// Writes every byte at offset `at`; false when a write fails.
bool WriteAllAt(int fd, const char* bytes, size_t size, off_t at);
