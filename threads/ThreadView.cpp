// The main window's side of the thread view: reading the Subscribed file and the group file,
// and turning the rows built by ThreadBuilder into list items. Both builders run with the main
// window locked, from its message loop or from a worker that has locked it.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/Globals.h"
#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "app/Workers.h"
#include "index/ArticleLookups.h"
#include "platform/interface/Button.h"
#include "platform/interface/ListView.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/StringView.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Directory.h"
#include "platform/storage/File.h"
#include "threads/LargeAllocation.h"
#include "threads/SubscribedEntry.h"
#include "threads/ThreadBuilder.h"
#include "threads/ThreadItem.h"
#include "threads/ThreadMake.h"

namespace {

constexpr float kThreadListScroll = 190;
constexpr float kArticleListScroll = 420;
// The Subscribed file is small; a larger one is not ours.
constexpr size_t kSubscribedReadLimit = 1 << 20;
constexpr off_t kStampLineLength = 14;

// A group file read whole, its record area followed by "\n" and a NUL.
struct GroupFileCopy {
  std::unique_ptr<char[]> bytes;
  size_t areaSize = 0;
  char* Area() { return bytes.get() + kStampLineLength; }
};

// False when the file cannot be read or the memory for it cannot be had.
bool ReadGroupFile(const std::string& path, GroupFileCopy* copy) {
  BFile file(path.c_str(), B_READ_ONLY);
  off_t size = 0;
  if (file.InitCheck() != B_OK || file.GetSize(&size) != B_OK || size < 0) return false;
  const off_t held = std::max(size, kStampLineLength);
  copy->bytes.reset(new (std::nothrow) char[static_cast<size_t>(held) + 2]);
  if (!copy->bytes) return false;
  AdviseLargeBuffer(copy->bytes.get(), static_cast<size_t>(held) + 2);
  size_t got = 0;
  while (got < static_cast<size_t>(size)) {
    ssize_t n = file.Read(copy->bytes.get() + got, static_cast<size_t>(size) - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // A file that shrank while being read is taken as far as it was read.
  if (got < static_cast<size_t>(kStampLineLength)) {
    std::memset(copy->bytes.get() + got, '\n', kStampLineLength - got);
    got = kStampLineLength;
  }
  copy->areaSize = got - kStampLineLength;
  copy->Area()[copy->areaSize] = '\n';
  copy->Area()[copy->areaSize + 1] = '\0';
  return true;
}

void CopyCut(char* to, size_t capacity, std::string_view text) {
  size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(to, text.data(), n);
  to[n] = '\0';
}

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

void OrvikWin::ThreadViewWin() {
  if (ThreadScrollBar != nullptr) ThreadScrollBar->SetRange(0, kThreadListScroll);
  ArticleListShown = false;
  SetEnabledIfPresent(MessagesButton, false);
  EmptyThreadList();
  if (SubjectLabel != nullptr) SubjectLabel->SetText("Subject");
  if (CountLabel != nullptr) CountLabel->SetText("Count");
  if (AuthorLabel != nullptr) AuthorLabel->SetText("Author");

  BDirectory data(DataDirectory().c_str());
  if (data.InitCheck() != B_OK || !data.Contains("Subscribed")) return;
  std::string subscribed;
  if (!ReadFileLimited(DataPath("Subscribed"), kSubscribedReadLimit, &subscribed)) return;
  if (SubscribedList == nullptr || SubscribedList->CurrentSelection() < 0) return;

  std::string group, fileName;
  if (!FindSubscribedEntry(subscribed, SelectedGroupName(SubscribedList),
                           SubscribedList->CurrentSelection(), &group, &fileName)) {
    return;
  }
  CopyCut(CurrentGroupFile, sizeof CurrentGroupFile, fileName);
  CopyCut(CurrentGroup, sizeof CurrentGroup, group);

  if (!data.Contains(CurrentGroupFile)) return;
  GroupFileCopy copy;
  if (!ReadGroupFile(DataPath(CurrentGroupFile), &copy)) return;
  bool noCount;
  {
    std::lock_guard<std::mutex> lock(SettingsMutex);
    noCount = Settings.NoCount;
  }
  ThreadListRows list = BuildThreadList(copy.Area(), copy.areaSize, UnreadOnly, noCount);
  if (ThreadList != nullptr) {
    char count[16], index[16];
    for (const ThreadRow& row : list.rows) {
      std::string_view countText(count, std::to_chars(count, count + 15, row.count).ptr - count);
      std::string_view indexText(index, std::to_chars(index, index + 15, row.record).ptr - index);
      // A long subject is cut to its first characters and ">".
      char cut[kShownSubjectLength + 1];
      std::string_view subject = row.subject;
      if (subject.size() > kShownSubjectLength) {
        std::memcpy(cut, subject.data(), kShownSubjectLength);
        cut[kShownSubjectLength] = '>';
        subject = std::string_view(cut, sizeof cut);
      }
      ThreadList->AddItem(
          new ThreadItem(subject, countText, row.author, indexText, row.root, this));
    }
  }
  char status[64];
  std::snprintf(status, sizeof status, "News list view %lld articles", list.total);
  if (StatusPanel != nullptr) StatusPanel->NSStat(2, status);
}

void OrvikWin::MakeThread() {
  ArticleListShown = true;
  if (ThreadScrollBar != nullptr) ThreadScrollBar->SetRange(0, kArticleListScroll);
  SetEnabledIfPresent(MessagesButton, true);

  BDirectory data(DataDirectory().c_str());
  if (data.InitCheck() != B_OK || CurrentGroupFile[0] == '\0' || !data.Contains(CurrentGroupFile)) {
    return;
  }
  GroupFileCopy copy;
  if (!ReadGroupFile(DataPath(CurrentGroupFile), &copy)) return;
  if (IndexToID(copy.Area(), static_cast<int64_t>(copy.areaSize))) return;

  if (SubjectLabel != nullptr) SubjectLabel->SetText("Thread View");
  if (CountLabel != nullptr) CountLabel->SetText("");
  if (AuthorLabel != nullptr) AuthorLabel->SetText("");

  ArticleListRows list =
      BuildArticleList(copy.Area(), copy.areaSize, ThreadRootID, UnreadOnly, &PosIndex, &PosEnd);
  if (ThreadList != nullptr) {
    std::string subject, date;  // reused, so that only the items allocate
    char index[16];
    RecordLines lines;
    for (const ArticleRow& row : list.rows) {
      if (!ReadRecordAt(copy.Area(), copy.areaSize, row.offset, &lines)) continue;
      subject.assign("  ").append(lines.Line(copy.Area(), kSubjectLine)).append("     ");
      date.assign("  [").append(lines.Line(copy.Area(), kDateLine)).append("]");
      std::snprintf(index, sizeof index, "%u", row.record);
      ThreadList->AddItem(new ThreadMake(DepthMarker(row.starting, row.depth), subject,
                                         lines.Line(copy.Area(), kAuthorLine), date, index, this));
    }
    for (const ArticleRowText& row : list.warningRows) {
      ThreadList->AddItem(
          new ThreadMake(row.marker, row.subject, row.author, row.date, row.index, this));
    }
  }
  if (StatusPanel == nullptr) return;
  if (list.cutShort) {
    StatusPanel->NSStat(2, "News list creation error.");
  } else {
    char status[64];
    std::snprintf(status, sizeof status, "News list view %i articles", list.articles);
    StatusPanel->NSStat(2, status);
  }
}
