/*
 * Works on path text; the one system call is getcwd, for a relative path without a base.
 * ResolveStoragePath joins, then tidies with CleanAbsolutePath, then checks lengths, so limits
 * apply to the tidy result and not to the raw input.
 */
#include "platform/storage/PathString.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/storage/StorageDefs.h"

std::string CleanAbsolutePath(std::string_view path) {
  // Kept components act as a stack of views into `path`: "/a//b/../c/." pushes a and b, pops b,
  // pushes c and gives "/a/c".
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    size_t end = i;
    while (end < path.size() && path[end] != '/') ++end;
    std::string_view part = path.substr(i, end - i);
    if (part.empty() || part == ".") {
      // nothing to keep
    } else if (part == "..") {
      // With nothing left to remove, ".." at the root is ignored.
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(part);
    }
    i = end;
  }
  if (parts.empty()) return "/";
  std::string out;
  for (std::string_view part : parts) {
    out += '/';
    out += part;
  }
  return out;
}

status_t ResolveStoragePath(const std::string& base, const char* path, std::string* out) {
  // `out` stays empty on each failure, and `path` must not point into it.
  out->clear();
  if (path == nullptr || *path == '\0') return B_BAD_VALUE;
  std::string joined;
  if (*path == '/') {
    joined = path;
  } else {
    std::string dir = base;
    if (dir.empty()) {
      char cwd[PATH_MAX];
      if (getcwd(cwd, sizeof cwd) == nullptr) return StatusFromErrno(errno);
      dir = cwd;
    }
    joined = dir + "/" + path;
  }
  std::string clean = CleanAbsolutePath(joined);
  if (clean.size() >= static_cast<size_t>(B_PATH_NAME_LENGTH)) return B_NAME_TOO_LONG;
  // Starts after the leading slash and measures each component; for "/" the loop does not run.
  size_t start = 1;
  while (start < clean.size()) {
    size_t slash = clean.find('/', start);
    if (slash == std::string::npos) slash = clean.size();
    if (slash - start >= static_cast<size_t>(B_FILE_NAME_LENGTH)) return B_NAME_TOO_LONG;
    start = slash + 1;
  }
  *out = std::move(clean);
  return B_OK;
}

std::string PathLeaf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PathParent(const std::string& path) {
  if (path.empty() || path == "/") return "";
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  // A slash at index 0 is the root itself and must be kept: "/name" gives "/", "/a/b" gives "/a".
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string JoinPath(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}
