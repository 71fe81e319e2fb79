// The group list files "NewsGroups" and "LatestGroups": a stamp line (YYMMDD HHMMSS), one line
// "NAME S" per group with the status character S from the server, and the trailer
// "%u Groups listed." as the last line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr char kNewsGroupsFileName[] = "NewsGroups";
inline constexpr char kLatestGroupsFileName[] = "LatestGroups";
inline constexpr char kListTempFileName[] = "tempqx1";

// The group line for one line of a LIST or NEWGROUPS answer ("name last first status", CR LF
// optional, dot-stuffed as sent): the name (the text before the first blank, a stuffed dot
// undone), a blank and the line's last character, then LF. Nothing for a line that holds a CR,
// LF or NUL, has no blank, starts with a blank or ends with one.
std::optional<std::string> GroupLineFromServerLine(std::string_view line);

// The group lines for every line of an answer (the lines as read, each with CR LF, the "." line
// left out), and how many there are.
std::string GroupLinesFromAnswer(std::string_view answer, unsigned* count);

// "%u Groups listed."
std::string GroupsListedText(unsigned count);

// The number at the start of the file's last line (a final LF ignored), or nothing when that
// line does not start with a digit.
std::optional<unsigned> GroupListCount(std::string_view file);

// Longer than 20 bytes, a second line of the form name, blank, one character, and a trailer
// whose count is not 0.
bool IsValidGroupList(std::string_view file);

// `list` (a group list file) with `newLines` (group lines, `added` of them) added before its
// trailer, but for groups it already lists, the trailer counting those added, and its stamp line
// replaced by `stamp`. Nothing when the trailer's count cannot be read.
std::optional<std::string> MergeGroupLists(std::string_view list, std::string_view newLines,
                                           unsigned added, const std::string& stamp);
