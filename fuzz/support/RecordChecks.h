// Checks on a record made from the server's answer: every field ends within its capacity and
// holds no line break, and the record's text in the group file is six lines that give the fields
// back.
#pragma once

struct Miniheader;

// Aborts unless every field of `record` and the address `email` (kEmailCapacity bytes) is
// NUL-terminated within its capacity without CR or LF, the read flag is 1, and the record's
// group file text is six lines holding exactly the fields.
void CheckRecord(const Miniheader& record, const char* email);
