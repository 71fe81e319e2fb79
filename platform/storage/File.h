// An open regular file: reading and writing at the current position or at given offsets.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "platform/kernel/OS.h"
#include "platform/storage/EntryRef.h"
#include "platform/storage/StorageDefs.h"

class BDirectory;
class BEntry;

// Only regular files open (paths through symbolic links are followed, as open() does); a
// directory gives B_IS_A_DIRECTORY and a device, pipe or socket B_NOT_A_FILE, without ever
// blocking on it. Files created get `createMode` (0644 unless told, narrowed by the umask); pass
// 0600 for files nobody else may read. The file closes when the object is destroyed or set again.
class BFile {
 public:
  BFile() = default;
  BFile(const char* path, uint32_t openMode, mode_t createMode = kDefaultFileMode);
  BFile(const entry_ref* ref, uint32_t openMode, mode_t createMode = kDefaultFileMode);
  BFile(const BEntry* entry, uint32_t openMode, mode_t createMode = kDefaultFileMode);
  // `path` relative to `dir` (an absolute path stands alone).
  BFile(const BDirectory* dir, const char* path, uint32_t openMode,
        mode_t createMode = kDefaultFileMode);
  ~BFile();

  BFile(BFile&& other) noexcept;
  BFile& operator=(BFile&& other) noexcept;
  BFile(const BFile&) = delete;
  BFile& operator=(const BFile&) = delete;

  // Opens with an access mode (B_READ_ONLY, B_WRITE_ONLY, B_READ_WRITE) or'ed with
  // B_CREATE_FILE, B_ERASE_FILE, B_FAIL_IF_EXISTS (create, but never an existing file) and
  // B_OPEN_AT_END (then every write, WriteAt too, goes to the end). A file already open is
  // closed first.
  status_t SetTo(const char* path, uint32_t openMode, mode_t createMode = kDefaultFileMode);
  status_t SetTo(const entry_ref* ref, uint32_t openMode, mode_t createMode = kDefaultFileMode);
  status_t SetTo(const BEntry* entry, uint32_t openMode, mode_t createMode = kDefaultFileMode);
  status_t SetTo(const BDirectory* dir, const char* path, uint32_t openMode,
                 mode_t createMode = kDefaultFileMode);
  // Closes the file.
  void Unset();

  // B_OK while open, B_NO_INIT before, or the reason the last SetTo failed.
  status_t InitCheck() const { return status_; }
  bool IsReadable() const;
  bool IsWritable() const;

  // Read and Write move the position; ReadAt and WriteAt do not. They go on until `size` bytes
  // are done (reads stop early only at the end of the file) and return the count done, or a
  // negative status when nothing could be done.
  ssize_t Read(void* buffer, size_t size);
  ssize_t Write(const void* buffer, size_t size);
  ssize_t ReadAt(off_t position, void* buffer, size_t size);
  ssize_t WriteAt(off_t position, const void* buffer, size_t size);

  // Moves the position (SEEK_SET, SEEK_CUR or SEEK_END); returns the new position or a
  // negative status.
  off_t Seek(off_t position, uint32_t seekMode);
  off_t Position() const;

  status_t GetSize(off_t* size) const;
  // Cuts or extends (with zeros) the file; needs write access.
  status_t SetSize(off_t size);
  // Changes the file's permission bits.
  status_t SetPermissions(mode_t permissions);
  status_t GetPermissions(mode_t* permissions) const;
  // Waits until what was written is on the disk.
  status_t Sync();

 private:
  int fd_ = -1;
  uint32_t openMode_ = 0;
  status_t status_ = B_NO_INIT;
};
