// The Subscribed file: a count line "%u\n", then for each subscribed group its group line (the
// name, a blank and the status character from the group list) and the name of its group file
// ("QX0%u.ngf" for 0 to 9, "QX%u.ngf" from 10), each with LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr char kSubscribedFileName[] = "Subscribed";
inline constexpr char kSubscribedTempName[] = "TempNGL";

struct SubscribedEntry {
  std::string groupLine;  // as in the file, without LF
  std::string groupName;  // the group line's text before its first blank
  std::string fileName;   // the group file's name; empty when the line names no plain file
};

// The entries of a Subscribed file, at most as many as its count line says (and as it holds).
// Group lines are cut to 255 characters, group names to 255 and file names of more than 39
// characters, or with a "/", or "." and "..", are taken as no file name.
std::vector<SubscribedEntry> ParseSubscribed(std::string_view text);

// Whether `name` can be the name of a group file: a plain file name in the data directory that
// fits the main window's 40-byte buffer.
bool IsSafeGroupFileName(std::string_view name);

// "QX0%u.ngf" for 0 to 9, "QX%u.ngf" from 10 on.
std::string GroupFileName(unsigned number);

// What saving a new list of subscriptions does to the files.
struct SubscriptionSave {
  std::string text;                  // the new Subscribed file
  std::vector<std::string> dropped;  // group files of groups no longer subscribed, to delete
};

// Plans the new Subscribed file for `groupLines` (in list order) from the old file's text: a
// group whose line stands in the old file keeps its group file; a new group takes the first
// number from its running position upwards whose name no old entry holds.
SubscriptionSave PlanSubscriptionSave(std::string_view oldText,
                                      const std::vector<std::string>& groupLines);

// Saves `groupLines` as the subscriptions in `dataDir`: writes "TempNGL", deletes the group
// files of dropped groups and moves "TempNGL" over "Subscribed". Does nothing and returns false
// when there is no Subscribed file or it cannot be read.
bool SaveSubscriptions(const std::string& dataDir, const std::vector<std::string>& groupLines);

// What the main window's subscribed list shows for a group line: the name and a blank, with
// the marker " " for " y", "*" for " n" and "m" for " m"; any other line whole, marker " ".
struct SubscribedItemText {
  std::string text;
  std::string marker;
};
SubscribedItemText ItemTextForGroupLine(std::string_view groupLine);
