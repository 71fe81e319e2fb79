// The main window's side of the sent and kept archives: filing an article in an index, the
// rebuild the user asks for, and the archive views of the thread list. The index files
// themselves are archive/ArchiveIndex.h's.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/Globals.h"
#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "app/StatusLines.h"
#include "archive/ArchiveFolder.h"
#include "archive/ArchiveIndex.h"
#include "platform/interface/Alert.h"
#include "platform/interface/ListView.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/StringView.h"
#include "threads/ThreadBuilder.h"
#include "threads/ThreadItem.h"

namespace {

constexpr float kArchiveListScroll = 190;

std::string_view TextOf(const char* text) { return text != nullptr ? text : ""; }

// Whether the archive folder `which` is there to be read and indexed. A link or anything but a
// folder at its name is refused on the status panel; a folder not yet made is no fault.
bool ArchiveFolderUsable(Nstat* status, int which) {
  ArchiveFolder folder(OrvikWin::DataDirectory(), which, false);
  if (folder.IsOpen()) return true;
  if (!folder.Missing() && status != nullptr) status->NSStat(kStatusInfo, folder.Refusal().c_str());
  return false;
}

// Says on the status panel why the index of the archive `which` could not be written.
void SayIndexNotWritten(Nstat* status, int which, const std::string& err) {
  if (status == nullptr) return;
  const std::string text =
      NotWrittenText(which == kKeptArchive ? "Kept index" : "Sent index", err);
  status->NSStat(kStatusInfo, text.c_str());
}

}  // namespace

void OrvikWin::SKAdd(int which, const char* subject, const char* author, const char* fileName) {
  ArchiveStore store(DataDirectory(), which);
  std::string err;
  if (!store.Add(TextOf(subject), TextOf(author), TextOf(fileName), &err)) {
    SayIndexNotWritten(StatusPanel, which, err);
  }
}

void OrvikWin::SKReIndex(int which) {
  if (!ArchiveFolderUsable(StatusPanel, which)) return;
  ArchiveStore store(DataDirectory(), which);
  std::string err;
  if (!store.Rebuild(&err)) SayIndexNotWritten(StatusPanel, which, err);
}

void OrvikWin::SKRemRebuild(int which) {
  char text[96];
  std::snprintf(text, sizeof text,
                "Are you sure you wish to rebuild %s index? Current index will be destroyed.",
                which == kKeptArchive ? "Kept" : "Sent");
  BAlert* question =
      new BAlert("Warning", text, "Yes, Rebuild.", "No!", nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
  if (question->Go() != 0) return;
  SKReIndex(which);
  // A shown list of this archive would now name the records of the old index by position.
  const int shown = ViewMode;
  if (shown != 0 && (shown == kSentArchive) == (which == kSentArchive)) SKViewWin();
}

void OrvikWin::SKViewWin() {
  const int which = ViewMode == kSentArchive ? kSentArchive : kKeptArchive;
  ArticleListShown = false;
  EmptyThreadList();
  if (SubjectLabel != nullptr) SubjectLabel->SetText("Subject");
  if (CountLabel != nullptr) CountLabel->SetText("Count");
  if (AuthorLabel != nullptr) AuthorLabel->SetText("Author");
  if (StatusPanel != nullptr) {
    StatusPanel->NSStat(kStatusInfo,
                        which == kSentArchive ? "View: Sent Articles." : "View: Kept Articles.");
  }

  if (!ArchiveFolderUsable(StatusPanel, which)) return;
  // A missing, empty or cut index is rebuilt from the articles, so that every one is listed.
  ArchiveStore store(DataDirectory(), which);
  std::string index;
  if (!store.ReadListedIndex(&index) || index.size() < kArchiveIndexMinBytes) return;

  if (ThreadScrollBar != nullptr) ThreadScrollBar->SetRange(0, kArchiveListScroll);
  if (SubscribedList != nullptr) SubscribedList->DeselectAll();
  EmptyThreadList();
  if (ThreadList == nullptr) return;
  // The index keeps the bytes the articles had; a row shows them as a thread row does (encoded
  // words decoded, a long subject cut after its 39th character).
  for (const ArchiveRecord& record : ParseArchiveIndex(index)) {
    const bool reply = record.subject.starts_with("Re:");
    ThreadList->AddItem(new ThreadItem(ShownSubject(record.subject), "1",
                                       ShownAuthor(record.author), " ", !reply, this));
  }
}
