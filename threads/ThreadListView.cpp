#include "threads/ThreadListView.h"

#include <malloc.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/StatusLines.h"
#include "app/Workers.h"
#include "groups/SubscribedGroups.h"
#include "index/ArticleLookups.h"
#include "index/GroupFileStore.h"
#include "platform/interface/Button.h"
#include "platform/interface/ListView.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/StringView.h"
#include "session/ReaderSession.h"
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

void SetLabels(BStringView* subject, const char* subjectText, BStringView* count,
               const char* countText, BStringView* author, const char* authorText) {
  if (subject != nullptr) subject->SetText(subjectText);
  if (count != nullptr) count->SetText(countText);
  if (author != nullptr) author->SetText(authorText);
}

}  // namespace

ThreadListView::ThreadListView(ReaderSession& session, const Parts& parts)
    : session_(session), parts_(parts) {}

void ThreadListView::Empty() {
  if (parts_.list != nullptr) parts_.list->DeleteAllItems();
}

void ThreadListView::Release() {
  const int32_t rows = parts_.list != nullptr ? parts_.list->CountItems() : 0;
  Empty();
  // The rows of a big group are hundreds of thousands of small blocks, which the allocator keeps
  // for itself once they are freed: the list built next would take fresh memory beside them.
  if (rows >= kRowsWorthGivingBack) malloc_trim(0);
}

void ThreadListView::ShowGroupThreads() {
  if (parts_.scrollBar != nullptr) parts_.scrollBar->SetRange(0, kThreadListScroll);
  *parts_.articleListShown = false;
  SetEnabledIfPresent(parts_.messagesButton, false);
  Empty();
  SetLabels(parts_.subjectLabel, "Subject", parts_.countLabel, "Count", parts_.authorLabel,
            "Author");

  std::optional<SubscribedGroups> subscribed = SubscribedGroups::Load(session_.data.Root());
  if (!subscribed) return;
  BListView* groups = parts_.subscribed;
  if (groups == nullptr || groups->CurrentSelection() < 0) return;
  const SubscribedEntry* entry =
      subscribed->Find(SelectedGroupName(groups), groups->CurrentSelection());
  if (entry == nullptr) return;
  session_.current.Set(entry->groupName, entry->fileName);

  GroupFileStore& store = session_.groupFiles;
  // Mapped, not copied: the list only reads the file, and a big group's file would otherwise be
  // copied into fresh memory that the system must clear first.
  GroupFileView file;
  if (!store.Exists(entry->fileName)) return;
  if (!store.Map(entry->fileName, &file)) {
    if (!store.IsRegularOrMissing(entry->fileName)) {
      session_.status.Echo(kStatusInfo, GroupFileStore::NotAFileText(entry->fileName));
    }
    return;
  }
  const bool noCount = session_.settings.Get().NoCount;
  // The file is read in passes that give back the pages they have read, so that a big group's
  // file is never held whole. The rows' items read their subjects and authors from the group
  // file when they are drawn, through the file the view holds open; they are made while the
  // rest of a big group's rows are still being found. Rows come only from an area below 4 GiB,
  // so their offsets fit.
  AreaPages pages = file.Pages();
  const ThreadListRows list = ReadThreadListInBatches(
      file.Area(), file.AreaSize(), *parts_.unreadOnly, noCount, &pages,
      [this, &file](std::vector<ThreadRow>& rows) {
        if (parts_.list == nullptr) return;
        for (const ThreadRow& row : rows) {
          const auto at = static_cast<uint32_t>(row.subject.data() - file.Area());
          parts_.list->AddItem(new ThreadItem(file.Reader(), at,
                                              static_cast<uint32_t>(row.subject.size()),
                                              static_cast<uint32_t>(row.author.size()), row.record,
                                              row.count, row.root, parts_.rowOwner));
        }
      });
  char status[64];
  std::snprintf(status, sizeof status, "News list view %lld articles", list.total);
  session_.status.Echo(kStatusInfo, status);
}

void ThreadListView::ShowThreadArticles() {
  *parts_.articleListShown = true;
  if (parts_.scrollBar != nullptr) parts_.scrollBar->SetRange(0, kArticleListScroll);
  SetEnabledIfPresent(parts_.messagesButton, true);

  const std::string fileName = session_.current.FileName();
  GroupFileStore& store = session_.groupFiles;
  GroupFileCopy copy;
  if (!store.Exists(fileName) || !store.Read(fileName, &copy)) return;
  if (TakeSelectedThread(copy.Area(), static_cast<int64_t>(copy.AreaSize()))) return;

  SetLabels(parts_.subjectLabel, "Thread View", parts_.countLabel, "", parts_.authorLabel, "");

  ArticleListRows list = BuildArticleList(copy.Area(), copy.AreaSize(), parts_.threadRootID,
                                          *parts_.unreadOnly, &PosIndex, &PosEnd);
  if (parts_.list != nullptr) {
    // Reused, so that only the items allocate.
    ArticleRowText text;
    for (const ArticleRow& row : list.rows) {
      if (!RowText(copy.Area(), copy.AreaSize(), row, &text)) continue;
      parts_.list->AddItem(new ThreadMake(text.marker, text.subject, text.author, text.date,
                                          text.index, parts_.rowOwner));
    }
    for (const ArticleRowText& row : list.warningRows) {
      parts_.list->AddItem(new ThreadMake(row.marker, row.subject, row.author, row.date, row.index,
                                          parts_.rowOwner));
    }
  }
  if (list.cutShort) {
    session_.status.Echo(kStatusInfo, "News list creation error.");
  } else {
    char status[64];
    std::snprintf(status, sizeof status, "News list view %i articles", list.articles);
    session_.status.Echo(kStatusInfo, status);
  }
}

bool ThreadListView::TakeSelectedThread(char* area, int64_t size) {
  std::string rootID, messageID;
  const bool selected = parts_.list != nullptr && parts_.list->CurrentSelection() >= 0;
  const bool found = selected && area != nullptr && size > 0 &&
                     FindSelectedRecordKeys(area, static_cast<size_t>(size), *parts_.selectedRow,
                                            kIDBytes, &rootID, &messageID);
  std::snprintf(parts_.threadRootID, kIDBytes, "%s", rootID.c_str());
  std::snprintf(parts_.selectedMessageID, kIDBytes, "%s", messageID.c_str());
  if (!found) return true;
  // The list's rows are about to be replaced by the thread's articles.
  Empty();
  return false;
}
