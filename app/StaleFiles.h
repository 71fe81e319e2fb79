// Leftovers of a rewrite that a crash or a kill interrupted: the temporary files the program
// writes a new file into before it renames it over the old one.
#pragma once

#include <string>

// Removes from the data directory `dataDir` the temporary files an interrupted rewrite left
// behind: the fixed scratch names ("tempqx1", "TempNGL", "Ftemp") and the uniquely named
// replacements of other files, unless the program that writes one is still running; and the
// uniquely named replacements directly in the archive folders "sent" and "kept" (their index
// rewrites). Only plain files go; links (never followed, neither as files nor as the archive
// folders), directories, deeper folders and every other name stay.
// Returns how many files were removed.
int RemoveStaleFiles(const std::string& dataDir);
