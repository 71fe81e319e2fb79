// An absolute path held as text, as program code builds the names of the data directory's files.
#pragma once

#include <string>

#include "platform/kernel/OS.h"
#include "platform/storage/EntryRef.h"
#include "platform/storage/StorageDefs.h"

class BDirectory;
class BEntry;

class BPath {
 public:
  BPath() = default;
  // See SetTo.
  BPath(const char* dir, const char* leaf = nullptr, bool normalize = false);
  BPath(const BDirectory* dir, const char* leaf, bool normalize = false);
  explicit BPath(const entry_ref* ref);
  explicit BPath(const BEntry* entry);

  // Takes `path` (relative ones against the working directory), with `leaf` (a relative path)
  // appended when given, and tidies it: "//", "." and ".." are resolved as text. With
  // `normalize`, symbolic links in the directory part are resolved too, and that directory must
  // exist. On failure the path is emptied and the result is also what InitCheck gives.
  status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
  status_t SetTo(const BDirectory* dir, const char* leaf = nullptr, bool normalize = false);
  status_t SetTo(const entry_ref* ref);
  status_t SetTo(const BEntry* entry);
  void Unset();

  // B_OK once set, B_NO_INIT before, or the reason the last SetTo or Append failed.
  status_t InitCheck() const { return status_; }

  // Appends a relative path (B_BAD_VALUE for an absolute one); null or "" changes nothing.
  // A failure leaves the object unset, so that no half-built path is used by mistake.
  status_t Append(const char* path, bool normalize = false);

  // The whole path, or "" (never null) when the object is not set.
  const char* Path() const { return path_.c_str(); }
  // The last component ("" for "/" and when not set).
  const char* Leaf() const;
  // The directory holding this path; B_ENTRY_NOT_FOUND for "/", B_NO_INIT when not set.
  status_t GetParent(BPath* parent) const;

  bool operator==(const BPath& other) const { return path_ == other.path_; }
  bool operator==(const char* path) const;

 private:
  std::string path_;
  status_t status_ = B_NO_INIT;
};
