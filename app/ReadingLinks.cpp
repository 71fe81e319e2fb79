// Reading with the keyboard, the main window's side: the keys of the thread list, and the
// reader's place kept selected in the lists, so that closing the reader leaves the lists where
// the reading was.
#include <cstdlib>
#include <string>

#include "app/CommandCodes.h"
#include "app/OrvikWin.h"
#include "app/Workers.h"
#include "groups/SubscribedGroups.h"
#include "index/GroupFileStore.h"
#include "platform/interface/Button.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/ListView.h"
#include "reader/ReadingOrder.h"
#include "threads/ThreadItem.h"

namespace {

// The row of the article list whose record is at `offset`; -1 when none is.
int32_t ArticleRowAt(int32_t offset) {
  for (int32_t row = 0; row <= PosEnd && row < static_cast<int32_t>(PosIndex.size()); ++row) {
    if (PosIndex[row] == offset) return row;
  }
  return -1;
}

// The record a thread row stands for; -1 when the row is no record's.
long RowRecord(BListView* list, int32_t row) {
  auto* item = dynamic_cast<ThreadItem*>(list->ItemAt(row));
  if (item == nullptr || item->Index() == nullptr) return -1;
  char* end = nullptr;
  const long record = std::strtol(item->Index(), &end, 10);
  return end != item->Index() ? record : -1;
}

}  // namespace

bool OrvikWin::ListsUnreadOnly() const { return UnreadOnly; }

void OrvikWin::ShowReadingPosition(int32_t offset, uint32_t record, uint32_t threadRecord) {
  if (!Lock()) return;
  if (ThreadList != nullptr && ViewMode == 0) {
    int32_t row = ArticleListShown ? ArticleRowAt(offset) : -1;
    if (row < 0 && threadRecord != kNoReadingRecord) {
      ThreadViewWin();
      int32_t threadRow = ThreadList->CountItems() > 0 ? 0 : -1;
      for (int32_t i = 0; i < ThreadList->CountItems(); ++i) {
        if (RowRecord(ThreadList, i) == static_cast<long>(threadRecord)) {
          threadRow = i;
          break;
        }
      }
      if (threadRow >= 0) {
        ThreadList->Select(threadRow);
        // The article's own record leads to its thread, whichever row was found.
        SelectedRow = static_cast<int>(record);
        MakeThread();
        row = ArticleRowAt(offset);
      }
    }
    ThreadList->DeselectAll();
    if (row >= 0) {
      ThreadList->Select(row);
      ThreadList->ScrollToSelection();
    }
  }
  Unlock();
}

bool OrvikWin::ShowGroupForReading(const std::string& group, bool update) {
  if (!Lock()) return false;
  bool shown = false;
  for (int32_t i = 0; SubscribedList != nullptr && i < SubscribedList->CountItems(); ++i) {
    auto* item = dynamic_cast<BStringItem*>(SubscribedList->ItemAt(i));
    if (item == nullptr || GroupNameOf(item->Text()) != group) continue;
    // As selecting the row would, but at once: a selection message handled later would list the
    // threads again over the reader's place. Refused while the purge or an Update All has the
    // lists.
    if (SubscribedList->SelectionCommand() != kMgch || !GroupViewEnabled) break;
    SubscribedList->SetSelectionMessage(nullptr);
    SubscribedList->Select(i);
    SubscribedList->SetSelectionMessage(new BMessage(kMgch));
    ViewMode = 0;
    SetEnabledIfPresent(UpdateGroupButton, true);
    SetEnabledIfPresent(UpdateAllButton, true);
    SetEnabledIfPresent(NewArticleButton, true);
    ThreadViewWin();
    shown = !update || StartJob(kUpdateGroupJob);
    break;
  }
  Unlock();
  return shown;
}

void OrvikWin::OpenFirstUnreadOfThread() {
  const long record = RowRecord(ThreadList, ThreadList->CurrentSelection());
  if (record < 0) return;
  SelectedRow = static_cast<int>(record);
  MakeThread();
  if (!ArticleListShown || ThreadList->CountItems() == 0) return;
  int32_t first = 0;
  GroupFileCopy copy;
  if (session_.groupFiles.Read(CurrentGroupFileName(), &copy)) {
    for (int32_t row = 0; row <= PosEnd && row < static_cast<int32_t>(PosIndex.size()); ++row) {
      RecordLines lines;
      if (ReadRecordAt(copy.Area(), copy.AreaSize(), static_cast<size_t>(PosIndex[row]), &lines) &&
          IsUnreadRecord(copy.Area(), lines)) {
        first = row;
        break;
      }
    }
  }
  ThreadList->Select(first);
  ThreadList->ScrollToSelection();
  // As a double-click on the row would: refused while a job holds the connection.
  PostMessage(kMvtn);
}

bool OrvikWin::KeyBeforeFocus(const char* bytes, int32_t numBytes) {
  if (numBytes != 1 || ThreadList == nullptr || CurrentFocus() != ThreadList || ViewMode != 0) {
    return false;
  }
  const char key = bytes[0];
  if (!ArticleListShown) {
    if ((key != B_RETURN && key != B_SPACE) || ThreadList->CurrentSelection() < 0) return false;
    OpenFirstUnreadOfThread();
    return true;
  }
  if (key == B_BACKSPACE) {
    ThreadViewWin();
    return true;
  }
  if (key == B_SPACE && ThreadList->CurrentSelection() >= 0) {
    PostMessage(kMvtn);
    return true;
  }
  return false;
}
