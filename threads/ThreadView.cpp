// The main window's side of the thread view: finding the selected group in the Subscribed file,
// reading its group file from the store, and turning the rows built by ThreadBuilder into list
// items. Both builders run with the main
// window locked, from its message loop or from a worker that has locked it.
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "app/Globals.h"
#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "app/StatusLines.h"
#include "app/Workers.h"
#include "groups/SubscribedGroups.h"
#include "index/ArticleLookups.h"
#include "index/GroupFileStore.h"
#include "platform/interface/Button.h"
#include "platform/interface/ListView.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/StringView.h"
#include "threads/ThreadBuilder.h"
#include "threads/ThreadItem.h"
#include "threads/ThreadMake.h"

namespace {

constexpr float kThreadListScroll = 190;
constexpr int32_t kRowsWorthGivingBack = 10000;
constexpr float kArticleListScroll = 420;

// The group name of the selected row of the subscribed list; empty when the row's text cannot
// be had (the entry is then found by the row's position).
std::string SelectedGroupName(BListView* list) {
  auto* item = dynamic_cast<BStringItem*>(list->ItemAt(list->CurrentSelection()));
  return item ? std::string(GroupNameOf(item->Text())) : std::string();
}

}  // namespace

void OrvikWin::EmptyThreadList() {
  if (ThreadList != nullptr) ThreadList->DeleteAllItems();
}

void OrvikWin::ReleaseThreadList() {
  const int32_t rows = ThreadList != nullptr ? ThreadList->CountItems() : 0;
  EmptyThreadList();
  // The rows of a big group are hundreds of thousands of small blocks, which the allocator keeps
  // for itself once they are freed: the list built next would take fresh memory beside them.
  if (rows >= kRowsWorthGivingBack) malloc_trim(0);
}

void OrvikWin::ThreadViewWin() {
  if (ThreadScrollBar != nullptr) ThreadScrollBar->SetRange(0, kThreadListScroll);
  ArticleListShown = false;
  SetEnabledIfPresent(MessagesButton, false);
  EmptyThreadList();
  if (SubjectLabel != nullptr) SubjectLabel->SetText("Subject");
  if (CountLabel != nullptr) CountLabel->SetText("Count");
  if (AuthorLabel != nullptr) AuthorLabel->SetText("Author");

  std::optional<SubscribedGroups> subscribed = SubscribedGroups::Load(DataDirectory());
  if (!subscribed) return;
  if (SubscribedList == nullptr || SubscribedList->CurrentSelection() < 0) return;
  const SubscribedEntry* entry =
      subscribed->Find(SelectedGroupName(SubscribedList), SubscribedList->CurrentSelection());
  if (entry == nullptr) return;
  SetCurrentGroup(entry->groupName, entry->fileName);

  GroupFileStore& store = Session().groupFiles;
  // Mapped, not copied: the list only reads the file, and a big group's file would otherwise be
  // copied into fresh memory that the system must clear first.
  GroupFileView file;
  if (!store.Exists(entry->fileName)) return;
  if (!store.Map(entry->fileName, &file)) {
    if (!store.IsRegularOrMissing(entry->fileName) && StatusPanel != nullptr) {
      StatusPanel->NSStat(kStatusInfo, GroupFileStore::NotAFileText(entry->fileName).c_str());
    }
    return;
  }
  const bool noCount = Session().settings.Get().NoCount;
  // The file is read in passes that give back the pages they have read, so that a big group's
  // file is never held whole. The rows' items read their subjects and authors from the group
  // file when they are drawn, through the file the view holds open; they are made while the
  // rest of a big group's rows are still being found. Rows come only from an area below 4 GiB,
  // so their offsets fit.
  AreaPages pages = file.Pages();
  const ThreadListRows list = ReadThreadListInBatches(
      file.Area(), file.AreaSize(), UnreadOnly, noCount, &pages,
      [this, &file](std::vector<ThreadRow>& rows) {
        if (ThreadList == nullptr) return;
        for (const ThreadRow& row : rows) {
          const auto at = static_cast<uint32_t>(row.subject.data() - file.Area());
          ThreadList->AddItem(new ThreadItem(
              file.Reader(), at, static_cast<uint32_t>(row.subject.size()),
              static_cast<uint32_t>(row.author.size()), row.record, row.count, row.root, this));
        }
      });
  char status[64];
  std::snprintf(status, sizeof status, "News list view %lld articles", list.total);
  if (StatusPanel != nullptr) StatusPanel->NSStat(kStatusInfo, status);
}

void OrvikWin::MakeThread() {
  ArticleListShown = true;
  if (ThreadScrollBar != nullptr) ThreadScrollBar->SetRange(0, kArticleListScroll);
  SetEnabledIfPresent(MessagesButton, true);

  const std::string fileName = CurrentGroupFileName();
  GroupFileStore& store = Session().groupFiles;
  GroupFileCopy copy;
  if (!store.Exists(fileName) || !store.Read(fileName, &copy)) return;
  if (IndexToID(copy.Area(), static_cast<int64_t>(copy.AreaSize()))) return;

  if (SubjectLabel != nullptr) SubjectLabel->SetText("Thread View");
  if (CountLabel != nullptr) CountLabel->SetText("");
  if (AuthorLabel != nullptr) AuthorLabel->SetText("");

  ArticleListRows list =
      BuildArticleList(copy.Area(), copy.AreaSize(), ThreadRootID, UnreadOnly, &PosIndex, &PosEnd);
  if (ThreadList != nullptr) {
    // Reused, so that only the items allocate.
    ArticleRowText text;
    for (const ArticleRow& row : list.rows) {
      if (!RowText(copy.Area(), copy.AreaSize(), row, &text)) continue;
      ThreadList->AddItem(
          new ThreadMake(text.marker, text.subject, text.author, text.date, text.index, this));
    }
    for (const ArticleRowText& row : list.warningRows) {
      ThreadList->AddItem(
          new ThreadMake(row.marker, row.subject, row.author, row.date, row.index, this));
    }
  }
  if (StatusPanel == nullptr) return;
  if (list.cutShort) {
    StatusPanel->NSStat(kStatusInfo, "News list creation error.");
  } else {
    char status[64];
    std::snprintf(status, sizeof status, "News list view %i articles", list.articles);
    StatusPanel->NSStat(kStatusInfo, status);
  }
}
