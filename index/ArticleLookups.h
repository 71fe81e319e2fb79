// Searches of a group file's record area (everything after the stamp line) for
// Message-IDs: which record opens a thread row, how many articles a thread has, which record a
// selected row stands for. They work on a copy in memory and never touch the group file; the
// counting searches blank the first character of every field they count, so that a record
// counted under one row is neither counted nor found again.
//
// Records are six lines each (subject, author, date, Message-ID, read flag, references). A
// record is complete when all six of its lines begin inside the area; the last line may lack its
// LF. Walking stops at the first incomplete record, so a record cut short at the end of a file
// is never read beyond the area.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "index/GroupFile.h"

// Where the lines of one record lie, as offsets into the area; `next` is where the following
// record begins.
struct RecordLines {
  size_t start[kRecordLines];
  size_t length[kRecordLines];
  size_t next;

  std::string_view Line(const char* area, int line) const {
    return std::string_view(area + start[line], length[line]);
  }
};

// Reads the record that begins at `pos`; false when it is incomplete (or `pos` is at the end).
bool ReadRecordAt(const char* area, size_t size, size_t pos, RecordLines* out);

// The first reference of a References line: up to and including its first ">", or the whole line
// when it has none ("0" for an article without references).
std::string_view FirstReference(std::string_view references);
// True when the read flag line says unread ("1").
inline bool IsUnread(std::string_view flag) { return !flag.empty() && flag[0] == kUnreadFlag; }
// The thread key of a record: its first reference, or its Message-ID when it has no references.
std::string_view ThreadKey(std::string_view messageID, std::string_view references);

// True when the line begins with the key. An empty key matches nothing (a record with an empty
// Message-ID must not match every line of the file). Before comparing the whole key, the
// character at `probe` is compared, which only saves time.
bool FieldBeginsWith(std::string_view line, std::string_view key, size_t probe);

// The number of records of the area whose Message-ID is the key plus the number whose References
// begin with it; blanks every line it counts.
int CountThreadFields(std::string_view key, char* area, size_t size);
// From the record at `from` to the end: the number of unread records whose Message-ID is the key
// or whose References begin with it. Blanks a matching Message-ID whatever the read flag, and the
// matching References of unread records.
int CountUnreadThreadRecords(std::string_view key, char* area, size_t size, size_t from);
// True when no record of the area has the key as Message-ID and no record before the one at
// `current` has References beginning with it: the record at `current` opens the thread's row.
bool KeyHasNoEarlierRecord(std::string_view key, const char* area, size_t size, size_t current);
// The unread-only form, over the records from `from` on: false when the first record with the key
// as Message-ID is unread, or when an unread record from `from` up to `current` has References
// beginning with the key.
bool UnreadKeyHasNoEarlierRecord(std::string_view key, const char* area, size_t size, size_t from,
                                 size_t current);

// The record `selectedRow` (counted from 0) of the area: its thread key and its Message-ID, each
// cut to `capacity` - 1 characters. False when the area is 11 bytes or smaller, the row is
// negative or the record is not in the area.
bool FindSelectedRecordKeys(const char* area, size_t size, int selectedRow, size_t capacity,
                            std::string* threadKey, std::string* messageID);
