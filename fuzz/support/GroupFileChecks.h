// Checks on the group file's own edits, kept apart from the list builders' headers.
#pragma once

#include <string>

// Marks every record of `file` read as the program does before a fetch (the group file store
// getting the file ready to append to), in a scratch group file headed by a stamp line in place
// of the first 14 bytes, so that any record area is marked. Aborts unless only read flags of
// records that were not "0" became "0" and every record area line that is a read flag now
// begins with "0", the file lost only a torn last record, and marking it again changes nothing.
// `*file` becomes the marked file.
void MarkAllReadChecked(std::string* file);
