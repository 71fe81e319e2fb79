// The main window's links to the secondary windows: the views they ask for through MainView, and
// the main window's archive, decoder, knit, resend, purge and subscribed-list commands, each
// handed on to the code that works over the session.
#include <vector>

#include "app/OrvikWin.h"
#include "archive/ArchiveIndex.h"
#include "archive/MainWindowArchive.h"
#include "compose/RecoverResend.h"
#include "groups/GroupItem.h"
#include "groups/SubscribedList.h"
#include "kill/PurgeKillFiles.h"
#include "platform/interface/ListView.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/StringView.h"
#include "binaries/BinaryDecode.h"
#include "binaries/Knit.h"
#include "threads/ThreadBuilder.h"
#include "threads/ThreadItem.h"
#include "tools/FindInGroup.h"

namespace {

constexpr float kArchiveListScroll = 190;

}  // namespace

int OrvikWin::ShownArchive() const {
  return ViewMode == kSentArchive ? kSentArchive : kKeptArchive;
}

int OrvikWin::SelectedThreadRow() const {
  return ThreadList != nullptr ? ThreadList->CurrentSelection() : -1;
}

void OrvikWin::SelectThreadBySubject(const std::string& pattern, bool afterSelected) {
  if (!Lock()) return;
  if (ThreadList != nullptr) {
    int32_t start = 0;
    if (afterSelected) {
      const int32_t selected = ThreadList->CurrentSelection();
      if (selected >= 0) start = selected + 1;
    }
    ThreadList->DeselectAll();
    const int32_t found = FindSubjectRow(*ThreadList, pattern, start);
    if (found >= 0) {
      ThreadList->Select(found);
      ThreadList->ScrollToSelection();
    }
  }
  Unlock();
}

bool OrvikWin::ChangeSubscribedGroups(const std::function<bool()>& change) {
  if (!Lock()) return false;
  if (change()) RBGroupWin();
  Unlock();
  return true;
}

void OrvikWin::RBGroupWin() {
  if (SubscribedList != nullptr) SubscribedList->DeleteAllItems();
  SubscribedFiles.clear();
  EmptyThreadList();
  if (SubscribedList == nullptr) return;
  WatchUnreadCounts();
  for (const SubscribedCountedRow& row : SubscribedCountedRows(session_)) {
    auto* item = new GroupItem(row.item.text.c_str(), row.item.marker.c_str());
    item->SetUnreadCount(static_cast<int64_t>(row.unread));
    SubscribedList->AddItem(item);
    SubscribedFiles.push_back(row.fileName);
  }
}

void OrvikWin::SKAdd(int which, const char* subject, const char* author, const char* fileName) {
  FileInArchive(session_, which, subject, author, fileName);
}

void OrvikWin::SKReIndex(int which) { ReIndexArchive(session_, which); }

void OrvikWin::SKRemRebuild(int which) {
  if (!AskArchiveRebuild(which)) return;
  SKReIndex(which);
  // A shown list of this archive would now name the records of the old index by position.
  const int shown = ViewMode;
  if (shown != 0 && (shown == kSentArchive) == (which == kSentArchive)) SKViewWin();
}

void OrvikWin::SKViewWin() {
  const int which = ShownArchive();
  ArticleListShown = false;
  EmptyThreadList();
  if (SubjectLabel != nullptr) SubjectLabel->SetText("Subject");
  if (CountLabel != nullptr) CountLabel->SetText("Count");
  if (AuthorLabel != nullptr) AuthorLabel->SetText("Author");
  std::vector<ArchiveRecord> records;
  if (!ReadArchiveRows(session_, which, &records)) return;

  if (ThreadScrollBar != nullptr) ThreadScrollBar->SetRange(0, kArchiveListScroll);
  if (SubscribedList != nullptr) SubscribedList->DeselectAll();
  EmptyThreadList();
  if (ThreadList == nullptr) return;
  // The index keeps the bytes the articles had; a row shows them as a thread row does (encoded
  // words decoded, a long subject cut after its 39th character).
  for (const ArchiveRecord& record : records) {
    const bool reply = record.subject.starts_with("Re:");
    ThreadList->AddItem(new ThreadItem(ShownSubject(record.subject), "1",
                                       ShownAuthor(record.author), " ", !reply, this));
  }
}

bool OrvikWin::BinaryDecode(const char* path, std::string* failure) {
  return DecodeBinaryFile(session_, path, failure);
}

void OrvikWin::Knit() { KnitKeptArchive(session_.data, session_.status); }

bool OrvikWin::RecoverResend() { return ResendUnsentArticle(session_); }

void OrvikWin::PurgeKillFiles() {
  PurgeExpiredKills(session_.data, session_.clock, session_.status);
}
