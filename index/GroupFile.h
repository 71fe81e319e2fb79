// The group file: a 14-byte stamp line "YYMMDD HHMMSS\n", then six-line records (subject,
// author, date, Message-ID, read flag "1" unread or "0" read, references or "0"), in the order
// fetched, every line ending in LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct Miniheader;

// The stamp line: the 13 stamp characters and its LF, at byte kStampLineBytes - 1.
inline constexpr size_t kStampLineBytes = 14;
// The stamp line of a group file that has never been filled.
inline constexpr char kPlaceholderStampLine[] = "990101 010000\n";

// The lines of a record, from 0.
inline constexpr int kSubjectLine = 0;
inline constexpr int kAuthorLine = 1;
inline constexpr int kDateLine = 2;
inline constexpr int kMessageIDLine = 3;
inline constexpr int kReadFlagLine = 4;
inline constexpr int kReferencesLine = 5;
inline constexpr int kRecordLines = 6;

// The first character of the read flag line.
inline constexpr char kUnreadFlag = '1';
inline constexpr char kReadFlag = '0';
// A file shorter than this holds no record and counts as a new group.
inline constexpr size_t kNewGroupFileBytes = 20;

// Whether `file` (its start suffices) begins with a stamp line: byte 13 is LF.
bool HasStampLine(std::string_view file);

// Appends the record text of `record`, "%s\n%s\n%s\n%s\n1\n%s\n" or, when `read`, with "0"
// (kUnreadFlag, kReadFlag).
void AppendRecord(std::string* out, const Miniheader& record, bool read);

// The Message-IDs (line 4) of the newest `count` records of `file`, newest first. Lines after
// the last whole record are not a record.
std::vector<std::string> NewestMessageIDs(std::string_view file, size_t count);
