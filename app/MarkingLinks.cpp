// The main window's marking commands and the unread counts of its subscribed list, handed to
// the code that marks over the session (index/MarkCommands.h); the thread list is drawn again
// after each command, and the counts are shown again whenever the store says one changed.
#include <algorithm>
#include <string>

#include "app/CommandCodes.h"
#include "app/Globals.h"
#include "app/OrvikWin.h"
#include "app/StatusLines.h"
#include "groups/GroupItem.h"
#include "index/MarkCommands.h"
#include "platform/app/Messenger.h"
#include "platform/interface/ListView.h"

namespace {

constexpr char kNoThreadText[] = "Select a thread to mark it read";
constexpr char kNoArticleText[] = "Open a thread and select one of its articles";

}  // namespace

void OrvikWin::MarkSelectedThreadRead() {
  if (ViewMode != 0) return;  // an archive is shown
  const std::string fileName = CurrentGroupFileName();
  std::string key;
  if (ArticleListShown) {
    key = ThreadRootID;
  } else if (SelectedThreadRow() < 0 || !ThreadKeyOfRecord(session_, fileName, SelectedRow, &key)) {
    key.clear();
  }
  if (key.empty()) {
    session_.status.Echo(kStatusInfo, kNoThreadText);
    return;
  }
  if (MarkThreadRead(session_, fileName, key)) ThreadViewWin();
}

void OrvikWin::MarkCurrentGroupRead() {
  if (ViewMode != 0 || CurrentGroupFileName().empty()) return;
  if (MarkGroupRead(session_)) ThreadViewWin();
}

void OrvikWin::MarkSelectedArticleUnread() {
  const int row = SelectedThreadRow();
  if (ViewMode != 0 || !ArticleListShown || row < 0 || row > PosEnd ||
      row >= static_cast<int>(PosIndex.size())) {
    session_.status.Echo(kStatusInfo, kNoArticleText);
    return;
  }
  const int32_t offset = PosIndex[row];
  if (!MarkArticleUnread(session_, CurrentGroupFileName(), static_cast<uint64_t>(offset))) return;
  // The thread's articles again, with the same article selected.
  MakeThread();
  if (ThreadList == nullptr) return;
  for (int i = 0; i <= PosEnd && i < static_cast<int>(PosIndex.size()); ++i) {
    if (PosIndex[i] == offset) {
      ThreadList->Select(i);
      break;
    }
  }
}

void OrvikWin::ShowUnreadCounts() {
  UnreadCountsPosted->store(false);
  if (SubscribedList == nullptr) return;
  const int32_t rows =
      std::min<int32_t>(SubscribedList->CountItems(), static_cast<int32_t>(SubscribedFiles.size()));
  for (int32_t i = 0; i < rows; ++i) {
    auto* item = dynamic_cast<GroupItem*>(SubscribedList->ItemAt(i));
    if (item == nullptr) continue;
    const auto unread = static_cast<int64_t>(session_.groupFiles.UnreadCount(SubscribedFiles[i]));
    if (item->UnreadCount() == unread) continue;
    item->SetUnreadCount(unread);
    SubscribedList->InvalidateItem(i);
  }
}

void OrvikWin::WatchUnreadCounts() {
  const BMessenger window(this);
  std::shared_ptr<std::atomic<bool>> posted = UnreadCountsPosted;
  session_.groupFiles.SetUnreadListener([window, posted] {
    if (!posted->exchange(true)) window.SendMessage(kMucn);
  });
}
