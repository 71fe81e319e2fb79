// A directory: what it holds, making files and directories in it, and listing its entries.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/kernel/OS.h"
#include "platform/storage/EntryRef.h"
#include "platform/storage/StorageDefs.h"

class BEntry;
class BFile;

// Relative paths given to a directory's methods are taken relative to that directory. The
// directory itself may be reached through a symbolic link; the entries in it are not followed
// unless asked.
class BDirectory {
 public:
  BDirectory() = default;
  explicit BDirectory(const char* path);
  explicit BDirectory(const entry_ref* ref);
  explicit BDirectory(const BEntry* entry);
  BDirectory(const BDirectory* dir, const char* path);
  ~BDirectory();

  // A copy names the same directory and starts its own listing from the beginning.
  BDirectory(const BDirectory& other);
  BDirectory& operator=(const BDirectory& other);

  // B_ENTRY_NOT_FOUND when nothing is there, B_NOT_A_DIRECTORY when it is something else.
  status_t SetTo(const char* path);
  status_t SetTo(const entry_ref* ref);
  status_t SetTo(const BEntry* entry);
  status_t SetTo(const BDirectory* dir, const char* path);
  void Unset();

  // B_OK once set, B_NO_INIT before, or the reason SetTo failed.
  status_t InitCheck() const { return status_; }

  // Whether `path` names an existing entry of one of the kinds in `nodeFlags` (B_FILE_NODE,
  // B_DIRECTORY_NODE, B_SYMLINK_NODE, or B_ANY_NODE). A link counts as a link, not as what it
  // points to. A relative path is looked up in this directory (it may reach into
  // subdirectories); an absolute one must lie inside this directory, judged by its text.
  bool Contains(const char* path, int32_t nodeFlags = B_ANY_NODE) const;
  bool Contains(const BEntry* entry, int32_t nodeFlags = B_ANY_NODE) const;

  // Sets `entry` on `path` when something exists there; B_ENTRY_NOT_FOUND (and `entry` unset)
  // otherwise.
  status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
  // The entry of this directory itself.
  status_t GetEntry(BEntry* entry) const;

  // Creates (or, unless `failIfExists`, empties) a file and opens it for reading and writing
  // in `file` (which may be null). B_FILE_EXISTS when `failIfExists` and the name is taken.
  status_t CreateFile(const char* path, BFile* file, bool failIfExists = false,
                      mode_t createMode = kDefaultFileMode);
  // Creates one directory (its parent must exist) and sets `dir` (which may be null) on it.
  // B_FILE_EXISTS when the name is taken.
  status_t CreateDirectory(const char* path, BDirectory* dir);

  // The listing: each entry once, in no particular order, without "." and "..".
  // B_ENTRY_NOT_FOUND after the last. With `traverse` a link is followed when it leads
  // somewhere; a link that leads nowhere is returned as the link.
  status_t GetNextEntry(BEntry* entry, bool traverse = false);
  status_t GetNextRef(entry_ref* ref);
  // Starts the listing again from the beginning.
  status_t Rewind();
  // The number of entries, without "." and ".." (0 when not set); the listing is not disturbed.
  int32_t CountEntries() const;

 private:
  status_t NextName(std::string* path);
  void CloseListing();

  std::string path_;  // absolute and tidy while status_ is B_OK
  status_t status_ = B_NO_INIT;
  DIR* listing_ = nullptr;
};

// Creates the directory at `path` and any missing directories above it, each with `mode`
// (like "mkdir -p"). B_OK when it exists already; B_NOT_A_DIRECTORY when a file is in the way.
status_t create_directory(const char* path, mode_t mode);
