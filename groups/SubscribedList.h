// The rows of the main window's list of subscribed groups, from the Subscribed file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "groups/Subscriptions.h"

struct ReaderSession;

// The rows for the groups of the session's Subscribed file, in its order; none when there is no
// such file. One that is not a plain file is left alone and said so on the status.
std::vector<SubscribedItemText> SubscribedListRows(ReaderSession& session);

// A row with its group's file and unread count (as the session's group file store knows it).
struct SubscribedCountedRow {
  SubscribedItemText item;
  std::string fileName;
  uint64_t unread = 0;
};
// The rows as SubscribedListRows gives them, with their groups' files and unread counts.
std::vector<SubscribedCountedRow> SubscribedCountedRows(ReaderSession& session);
