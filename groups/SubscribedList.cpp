// The main window's list of subscribed groups, filled from the Subscribed file.
#include <string>

#include "app/OrvikWin.h"
#include "groups/GroupItem.h"
#include "groups/Subscriptions.h"
#include "platform/interface/ListView.h"

void OrvikWin::RBGroupWin() {
  if (SubscribedList != nullptr) SubscribedList->DeleteAllItems();
  EmptyThreadList();
  if (SubscribedList == nullptr) return;
  DataFileRead read = DataFileRead::kMissing;
  std::optional<SubscribedGroups> subscribed = SubscribedGroups::Load(DataDirectory(), &read);
  if (read == DataFileRead::kNotPlain) DataFileLeftAlone(kSubscribedFileName);
  if (!subscribed) return;
  for (const SubscribedEntry& entry : subscribed->Entries()) {
    SubscribedItemText item = ItemTextForGroupLine(entry.groupLine);
    SubscribedList->AddItem(new GroupItem(item.text.c_str(), item.marker.c_str()));
  }
}
