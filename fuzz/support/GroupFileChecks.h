// Checks on the group file's own edits, kept apart from the list builders' headers.
#pragma once

#include <string>

// Marks every record of `file` read and aborts unless only non-"0" read flags of whole records
// became "0", the count of them is returned, the size stayed and a second marking changes
// nothing.
void MarkAllReadChecked(std::string* file);
