// Whole-file reading and crash-safe rewriting of the files in the data directory.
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

// Reads at most `maxBytes` bytes of the regular file at `path` into `*out` (replacing its
// content). Returns false, with `*out` empty, when the file is missing, not a regular file or
// cannot be read.
bool ReadFileLimited(const std::string& path, size_t maxBytes, std::string* out);
