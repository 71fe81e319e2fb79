// Finding a subscribed group's entry in the Subscribed file: the count line, then per group its
// group line (the name, a blank and the posting status) and its group file's name.
#pragma once

#include <string>
#include <string_view>

// Capacity of the main window's CurrentGroupFile, with the NUL.
constexpr size_t kGroupFileNameCapacity = 40;

// The group name of a group line or a subscribed list row: the text before its first blank.
std::string_view GroupNameOf(std::string_view line);

// Looks through the entries of the Subscribed file `text` in file order for the group named
// `groupName` (when `groupName` is empty: for the entry at `position`, counted from 0). Sets
// `group` and `fileName` from the first match. False when there is none, and when the entry's file
// name is not a plain name in the data directory (empty, ".", "..", holding a "/", or too long
// for CurrentGroupFile), so that no Subscribed file can send the reader elsewhere.
bool FindSubscribedEntry(std::string_view text, std::string_view groupName, int position,
                         std::string* group, std::string* fileName);
