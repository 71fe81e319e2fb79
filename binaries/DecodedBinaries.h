// Clearing out the directory of decoded binaries when the program ends.
#pragma once

#include <string>

// Removes every file, symbolic link and other non-directory entry of `attachedDir`, one at a
// time. Sub-directories and everything in them stay; a symbolic link is removed itself and its
// target is never touched; `attachedDir` itself is not followed when it is a symbolic link. An
// entry that cannot be removed is skipped; a missing directory is no error.
void RemoveDecodedBinaries(const std::string& attachedDir);
