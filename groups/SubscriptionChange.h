// Changing the session's subscriptions from a window: the Subscribed file saved and the main
// window's list of subscribed groups made again, both refused while a network job holds the
// group files.
#pragma once

#include <string>
#include <vector>

struct ReaderSession;

// Makes a Subscribed file of no groups ("0\n") when the session has none, so that a save has a
// file to replace; a failure is said on the status panel. True when there was none.
bool MakeSubscribedFileIfAbsent(ReaderSession& session);

// Saves `lines` (group lines, in list order) as the session's subscriptions and has the main
// window list them again. Refused ("Function locked out") while a network job runs or the
// start-up job connects: saving deletes the group files of dropped groups, which they append to.
// A current group that is no longer subscribed stops being current. False when nothing was
// saved.
bool ApplySubscriptions(ReaderSession& session, const std::vector<std::string>& lines);

// Subscribes the group lines `chosen` (in list order) on top of the session's Subscribed file,
// as ApplySubscriptions saves; a group already subscribed stays where it is. False when nothing
// was saved.
bool SubscribeGroups(ReaderSession& session, const std::vector<std::string>& chosen);
