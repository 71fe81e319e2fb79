// One entry (name) of the file system: what it is, how big, and renaming and removing it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <string>

#include "platform/kernel/OS.h"
#include "platform/storage/EntryRef.h"
#include "platform/storage/StorageDefs.h"

class BDirectory;
class BPath;

// An entry is set up once its directory exists; the entry itself may be missing ("abstract"),
// which Exists() tells. Symbolic links are not followed unless `traverse` asks for it: an entry
// on a link describes, renames and removes the link, not its target.
class BEntry {
 public:
  BEntry() = default;
  BEntry(const char* path, bool traverse = false);
  BEntry(const entry_ref* ref, bool traverse = false);
  // `path` relative to `dir` (an absolute path stands alone).
  BEntry(const BDirectory* dir, const char* path, bool traverse = false);

  // With `traverse`, a symbolic link is replaced by what it finally points to; a link that
  // leads nowhere gives B_ENTRY_NOT_FOUND. Without a directory to hold the entry the result is
  // B_ENTRY_NOT_FOUND (or B_NOT_A_DIRECTORY when a file is in the way).
  status_t SetTo(const char* path, bool traverse = false);
  status_t SetTo(const entry_ref* ref, bool traverse = false);
  status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);
  void Unset();

  // B_OK once set, B_NO_INIT before, or the reason SetTo failed.
  status_t InitCheck() const { return status_; }

  // Whether something exists under this name (a link counts, wherever it points).
  bool Exists() const;
  bool IsFile() const;
  bool IsDirectory() const;
  bool IsSymLink() const;

  // Facts about the entry itself (for a link, the link). B_ENTRY_NOT_FOUND when it is missing.
  status_t GetStat(struct stat* st) const;
  status_t GetSize(off_t* size) const;
  status_t GetModificationTime(time_t* mtime) const;

  status_t GetPath(BPath* path) const;
  status_t GetRef(entry_ref* ref) const;
  // Copies the entry's name into `buffer`, which holds B_FILE_NAME_LENGTH bytes.
  status_t GetName(char* buffer) const;
  // The directory holding the entry; B_ENTRY_NOT_FOUND for "/".
  status_t GetParent(BEntry* parent) const;
  status_t GetParent(BDirectory* parent) const;

  // Gives the entry a new name or place; `path` is relative to the entry's directory unless it
  // is absolute. Without `clobber` an existing entry there is left alone and B_FILE_EXISTS
  // returned; the kernel decides this in the rename itself where the file system allows, so no
  // other writer can slip in between. The object follows the entry to its new name.
  status_t Rename(const char* path, bool clobber = false);
  // Moves the entry into `dir`, under `path` (relative to `dir`) or its present name.
  status_t MoveTo(BDirectory* dir, const char* path = nullptr, bool clobber = false);
  // Deletes the entry (an empty directory, a file, or a link itself). The object stays set, on
  // a name that no longer exists.
  status_t Remove();

  bool operator==(const BEntry& other) const;
  bool operator!=(const BEntry& other) const { return !(*this == other); }

 private:
  friend class BDirectory;
  friend class BFile;

  status_t MoveToPath(const std::string& target, bool clobber);

  std::string path_;  // absolute and tidy while status_ is B_OK
  status_t status_ = B_NO_INIT;
};
