// The main window's list of subscribed groups, filled from the Subscribed file.
#include <string>
#include <vector>

#include "app/OrvikWin.h"
#include "groups/GroupItem.h"
#include "groups/Subscriptions.h"
#include "platform/interface/ListView.h"
#include "platform/storage/AtomicFile.h"

namespace {

constexpr size_t kMaxSubscribedBytes = size_t{16} << 20;

// Empties `list` and deletes its rows, which belong to whoever filled it.
void EmptyList(BListView* list) {
  if (list == nullptr) return;
  std::vector<BListItem*> items;
  items.reserve(static_cast<size_t>(list->CountItems()));
  for (int32_t i = 0; i < list->CountItems(); ++i) items.push_back(list->ItemAt(i));
  list->MakeEmpty();
  for (BListItem* item : items) delete item;
}

}  // namespace

void OrvikWin::RBGroupWin() {
  EmptyList(SubscribedList);
  EmptyList(ThreadList);
  if (SubscribedList == nullptr) return;
  std::string text;
  if (!ReadFileLimited(DataPath(kSubscribedFileName), kMaxSubscribedBytes, &text)) return;
  for (const SubscribedEntry& entry : ParseSubscribed(text)) {
    SubscribedItemText item = ItemTextForGroupLine(entry.groupLine);
    SubscribedList->AddItem(new GroupItem(item.text.c_str(), item.marker.c_str()));
  }
}
