// The Group menu's marking commands over the session: a thread read, the whole group read
// (catch-up) and one article back to unread. Each writes only the group file's read flags, in
// place, and is refused ("Function locked out") while a network job runs, since the header fetch
// marks and appends to the same files. What they did is said on the status panel; drawing the
// lists again is the caller's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReaderSession;

// Mark Group Read asks first when more unread articles than this would be marked.
inline constexpr uint64_t kMarkGroupAskAbove = 100;

// Marks read the records at `recordOffsets` (offsets in the record area, as PosIndex holds them)
// of the group file `fileName`. False when refused or the file could not be written.
bool MarkRecordsRead(ReaderSession& session, const std::string& fileName,
                     const std::vector<uint64_t>& recordOffsets);
// Marks read every record of the thread `threadKey` leads to, as the article list lists it.
bool MarkThreadRead(ReaderSession& session, const std::string& fileName,
                    const std::string& threadKey);
// The thread key of record `record` (counted from 0) of `fileName`, as the thread list opens its
// rows; false when there is no such record.
bool ThreadKeyOfRecord(ReaderSession& session, const std::string& fileName, int record,
                       std::string* threadKey);
// Marks every record of the current group's file read, after asking when more than
// kMarkGroupAskAbove are unread. False when refused, declined or the file could not be written.
bool MarkGroupRead(ReaderSession& session);
// Marks the record at `recordOffset` of `fileName`'s record area unread.
bool MarkArticleUnread(ReaderSession& session, const std::string& fileName, uint64_t recordOffset);
