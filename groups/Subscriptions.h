// Changing the subscriptions: new group file names, the plan of a new Subscribed file and its
// saving, and the rows the main window shows for them (the file itself: SubscribedGroups.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "groups/SubscribedGroups.h"

// "QX0%u.ngf" for 0 to 9, "QX%u.ngf" from 10 on.
std::string GroupFileName(unsigned number);

// What saving a new list of subscriptions does to the files.
struct SubscriptionSave {
  std::string text;                  // the new Subscribed file
  std::vector<std::string> dropped;  // group files of groups no longer subscribed, to delete
};

// Plans the new Subscribed file for `groupLines` (in list order) from the old file's text: a
// group whose line stands in the old file keeps its group file; a new group takes the first
// number from its running position upwards whose name no old entry holds and, when `fileTaken`
// is given, that it does not call taken (a group file still on disk).
SubscriptionSave PlanSubscriptionSave(
    std::string_view oldText, const std::vector<std::string>& groupLines,
    const std::function<bool(const std::string&)>& fileTaken = {});

// Saves `groupLines` as the subscriptions in `dataDir`: writes "TempNGL", deletes the group
// files of dropped groups and moves "TempNGL" over "Subscribed". A new group never takes the
// name of a file that is still in the directory. Does nothing and returns false
// when there is no Subscribed file or it cannot be read.
bool SaveSubscriptions(const std::string& dataDir, const std::vector<std::string>& groupLines);

// What the main window's subscribed list shows for a group line: the name and a blank, with
// the marker " " for " y", "*" for " n" and "m" for " m"; any other line whole, marker " ".
struct SubscribedItemText {
  std::string text;
  std::string marker;
};
SubscribedItemText ItemTextForGroupLine(std::string_view groupLine);
