// Where the user's directories are: the home directory and the program's data directory in it.
#pragma once

#include <string>

#include "platform/kernel/OS.h"

class BPath;

enum directory_which {
  B_USER_DIRECTORY = 3000,  // the user's home directory ($HOME)
};

// Sets `path` on the directory asked for, creating it (and its parents) first when `createIt`
// asks. B_BAD_VALUE for an unknown kind, B_ENTRY_NOT_FOUND when the user has no home directory.
status_t find_directory(directory_which which, BPath* path, bool createIt = false);

// The user's home directory: $HOME, or the password database's entry when HOME is unset or
// empty; "" when neither gives one. No trailing slash (except for "/" itself).
std::string UserHomeDirectory();

// The directory holding every file of the newsreader: the home directory + "/orvik"; "" when
// the user has no home directory.
std::string OrvikDataDirectory();
