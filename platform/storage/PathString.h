// Path text handling shared by the storage kit: making paths absolute and tidy, and splitting them.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/OS.h"

// Tidies an absolute path lexically: repeated and trailing slashes go, "." components go, ".."
// removes the component before it ("/.." stays "/"). Symbolic links are not consulted.
std::string CleanAbsolutePath(std::string_view path);

// Makes `path` absolute and tidy: an absolute path stands alone, a relative one is taken
// relative to `base` (an absolute directory path), or to the working directory when `base` is
// empty. Returns B_BAD_VALUE for a null or empty path, B_NAME_TOO_LONG when the result or one of
// its components does not fit B_PATH_NAME_LENGTH / B_FILE_NAME_LENGTH.
status_t ResolveStoragePath(const std::string& base, const char* path, std::string* out);

// The last component of a tidy absolute path ("" for "/").
std::string PathLeaf(const std::string& path);

// The directory holding a tidy absolute path ("/" for "/name", "" for "/" itself).
std::string PathParent(const std::string& path);

// `dir` + "/" + `name`, without doubling the slash after "/".
std::string JoinPath(const std::string& dir, std::string_view name);
