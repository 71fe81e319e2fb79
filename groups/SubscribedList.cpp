#include "groups/SubscribedList.h"

#include <optional>

#include "app/StatusLines.h"
#include "groups/SubscribedGroups.h"
#include "session/ReaderSession.h"

std::vector<SubscribedItemText> SubscribedListRows(ReaderSession& session) {
  DataFileRead read = DataFileRead::kMissing;
  std::optional<SubscribedGroups> subscribed = SubscribedGroups::Load(session.data.Root(), &read);
  if (read == DataFileRead::kNotPlain) {
    session.status.Echo(kStatusInfo, NotPlainFileText(kSubscribedFileName));
  }
  std::vector<SubscribedItemText> rows;
  if (!subscribed) return rows;
  for (const SubscribedEntry& entry : subscribed->Entries()) {
    rows.push_back(ItemTextForGroupLine(entry.groupLine));
  }
  return rows;
}
