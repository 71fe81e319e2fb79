/*
 * Builds the rows of the subscribed list from the Subscribed file, which is read anew on each
 * call. Both row functions load it through LoadSubscribed and keep the file's order; the counted
 * form also asks the session's group file store for unread numbers.
 */
#include "groups/SubscribedList.h"

#include <optional>

#include "app/StatusLines.h"
#include "groups/SubscribedGroups.h"
#include "session/ReaderSession.h"

namespace {

// Only a file that is not plain is reported; a missing one just gives no rows.
std::optional<SubscribedGroups> LoadSubscribed(ReaderSession& session) {
  DataFileRead read = DataFileRead::kMissing;
  std::optional<SubscribedGroups> subscribed = SubscribedGroups::Load(session.data.Root(), &read);
  if (read == DataFileRead::kNotPlain) {
    session.status.Echo(kStatusInfo, NotPlainFileText(kSubscribedFileName));
  }
  return subscribed;
}

}  // namespace

std::vector<SubscribedItemText> SubscribedListRows(ReaderSession& session) {
  std::optional<SubscribedGroups> subscribed = LoadSubscribed(session);
  std::vector<SubscribedItemText> rows;
  if (!subscribed) return rows;
  for (const SubscribedEntry& entry : subscribed->Entries()) {
    rows.push_back(ItemTextForGroupLine(entry.groupLine));
  }
  return rows;
}

std::vector<SubscribedCountedRow> SubscribedCountedRows(ReaderSession& session) {
  std::optional<SubscribedGroups> subscribed = LoadSubscribed(session);
  std::vector<SubscribedCountedRow> rows;
  if (!subscribed) return rows;
  for (const SubscribedEntry& entry : subscribed->Entries()) {
    // The file name is empty for an entry without a group file, and the store is then asked with
    // that empty name.
    rows.push_back({ItemTextForGroupLine(entry.groupLine), entry.fileName,
                    session.groupFiles.UnreadCount(entry.fileName)});
  }
  return rows;
}
