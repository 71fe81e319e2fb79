// The main window's list of subscribed groups, filled from the Subscribed file.
#include <string>

#include "app/OrvikWin.h"
#include "groups/GroupItem.h"
#include "groups/Subscriptions.h"
#include "platform/interface/ListView.h"
#include "platform/storage/AtomicFile.h"

namespace {

constexpr size_t kMaxSubscribedBytes = size_t{16} << 20;

}  // namespace

void OrvikWin::RBGroupWin() {
  if (SubscribedList != nullptr) SubscribedList->DeleteAllItems();
  EmptyThreadList();
  if (SubscribedList == nullptr) return;
  std::string text;
  if (!ReadFileLimited(DataPath(kSubscribedFileName), kMaxSubscribedBytes, &text)) return;
  for (const SubscribedEntry& entry : ParseSubscribed(text)) {
    SubscribedItemText item = ItemTextForGroupLine(entry.groupLine);
    SubscribedList->AddItem(new GroupItem(item.text.c_str(), item.marker.c_str()));
  }
}
