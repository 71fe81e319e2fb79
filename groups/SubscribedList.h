// The rows of the main window's list of subscribed groups, from the Subscribed file.
#pragma once

#include <vector>

#include "groups/Subscriptions.h"

struct ReaderSession;

// The rows for the groups of the session's Subscribed file, in its order; none when there is no
// such file. One that is not a plain file is left alone and said so on the status.
std::vector<SubscribedItemText> SubscribedListRows(ReaderSession& session);
