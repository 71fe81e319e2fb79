/*
 * Builds absolute, tidy paths and keeps the outcome in status_. The constructors and the other
 * SetTo overloads lead to SetTo(path, leaf, normalize) or to BEntry::GetPath, and Append sets the
 * object again from its own text plus the new part. The text-based SetTo stores path_ only after
 * each step has succeeded, so a failure leaves it empty.
 */
#include "platform/storage/Path.h"

#include <limits.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include "platform/storage/Directory.h"
#include "platform/storage/Entry.h"
#include "platform/storage/PathString.h"
#include "platform/storage/StorageDefs.h"

BPath::BPath(const char* dir, const char* leaf, bool normalize) { SetTo(dir, leaf, normalize); }

BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize) {
  SetTo(dir, leaf, normalize);
}

BPath::BPath(const entry_ref* ref) { SetTo(ref); }

BPath::BPath(const BEntry* entry) { SetTo(entry); }

status_t BPath::SetTo(const char* path, const char* leaf, bool normalize) {
  // Clearing first means `path` must not point into path_; callers in this class that start from
  // their own text pass a copy.
  path_.clear();
  status_ = B_BAD_VALUE;
  if (path == nullptr || *path == '\0') return status_;
  if (leaf != nullptr && *leaf == '/') return status_;
  std::string whole = path;
  if (leaf != nullptr && *leaf != '\0') whole = JoinPath(whole, leaf);

  std::string clean;
  status_ = ResolveStoragePath("", whole.c_str(), &clean);
  if (status_ != B_OK) return status_;

  if (normalize && clean != "/") {
    char real[PATH_MAX];
    // Resolves only the parent, so the last component need not exist and, if it is a symbolic
    // link, stays unresolved.
    if (realpath(PathParent(clean).c_str(), real) == nullptr) {
      status_ = StatusFromErrno(errno);
      return status_;
    }
    std::string joined = JoinPath(real, PathLeaf(clean));
    // Resolved links can make the path longer, so the length limits are checked again.
    status_ = ResolveStoragePath("", joined.c_str(), &clean);
    if (status_ != B_OK) return status_;
  }
  path_ = std::move(clean);
  return status_;
}

status_t BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalize) {
  if (dir == nullptr || dir->InitCheck() != B_OK) {
    Unset();
    status_ = B_BAD_VALUE;
    return status_;
  }
  BEntry entry;
  status_t result = dir->GetEntry(&entry);
  // Uses this object as the temporary holder of the directory's path, which is why a failure must
  // unset it.
  if (result == B_OK) result = entry.GetPath(this);
  if (result != B_OK) {
    Unset();
    status_ = result;
    return status_;
  }
  std::string dirPath = path_;
  return SetTo(dirPath.c_str(), leaf, normalize);
}

status_t BPath::SetTo(const entry_ref* ref) {
  if (ref == nullptr) {
    Unset();
    status_ = B_BAD_VALUE;
    return status_;
  }
  return SetTo(ref->path.c_str());
}

status_t BPath::SetTo(const BEntry* entry) {
  if (entry == nullptr) {
    Unset();
    status_ = B_BAD_VALUE;
    return status_;
  }
  return entry->GetPath(this);
}

void BPath::Unset() {
  path_.clear();
  status_ = B_NO_INIT;
}

status_t BPath::Append(const char* path, bool normalize) {
  if (status_ != B_OK) return B_BAD_VALUE;
  if (path == nullptr || *path == '\0') return B_OK;
  // SetTo clears path_ before reading its argument, so it needs this copy.
  std::string current = path_;
  return SetTo(current.c_str(), path, normalize);
}

const char* BPath::Leaf() const {
  size_t slash = path_.rfind('/');
  // For "/" this points at the terminating zero, giving "". The pointer refers to path_ and is
  // good only until the path changes.
  return slash == std::string::npos ? path_.c_str() : path_.c_str() + slash + 1;
}

status_t BPath::GetParent(BPath* parent) const {
  if (parent == nullptr) return B_BAD_VALUE;
  if (status_ != B_OK) return B_NO_INIT;
  // `up` is a separate string, so `parent` may be this same object.
  std::string up = PathParent(path_);
  if (up.empty()) return B_ENTRY_NOT_FOUND;
  return parent->SetTo(up.c_str());
}

bool BPath::operator==(const char* path) const { return path != nullptr && path_ == path; }
