// The main window's thread list, rebuild, purge and record commands, handed to the code that
// does them over the session (threads/ThreadListView.h, index/RebuildJobs.h,
// index/RecordConversions.h), and the main view's side of them.
#include <cstdio>
#include <string>

#include "app/CommandCodes.h"
#include "app/OrvikWin.h"
#include "app/Workers.h"
#include "index/RebuildJobs.h"
#include "index/RecordConversions.h"
#include "platform/interface/ListView.h"
#include "threads/ThreadListView.h"

// Gathers the window's current widgets and state into a short-lived ThreadListView, made anew for
// each thread list call, so none outlives a change of widgets. UnreadOnly, ArticleListShown and
// SelectedRow go in by address, which lets the view work on the window's own fields. Both redraw
// paths below end in ThreadViewWin and hold the window lock around it.
ThreadListView OrvikWin::ThreadListOf() {
  ThreadListView::Parts parts;
  parts.rowOwner = this;
  parts.list = ThreadList;
  parts.subscribed = SubscribedList;
  parts.scrollBar = ThreadScrollBar;
  parts.messagesButton = MessagesButton;
  parts.subjectLabel = SubjectLabel;
  parts.countLabel = CountLabel;
  parts.authorLabel = AuthorLabel;
  parts.unreadOnly = &UnreadOnly;
  parts.articleListShown = &ArticleListShown;
  parts.selectedRow = &SelectedRow;
  parts.threadRootID = ThreadRootID;
  parts.selectedMessageID = SelectedMessageID;
  return ThreadListView(session_, parts);
}

void OrvikWin::ThreadViewWin() { ThreadListOf().ShowGroupThreads(); }
void OrvikWin::MakeThread() { ThreadListOf().ShowThreadArticles(); }
void OrvikWin::EmptyThreadList() { ThreadListOf().Empty(); }
void OrvikWin::ReleaseThreadList() { ThreadListOf().Release(); }
bool OrvikWin::IndexToID(char* area, int64_t size) {
  return ThreadListOf().TakeSelectedThread(area, size);
}

// The job gets the group that is current when StartJob runs, along with `kind`; without
// confirmation nothing starts.
void OrvikWin::FixGroup(int kind) {
  if (RebuildConfirmed(session_, kind)) StartJob(kRebuildJob, kind);
}
void OrvikWin::PurgeNewsFiles() { PurgeSubscribedGroups(session_); }

// The result points into DateStamp, so the next call overwrites it; a longer text is cut to fit.
char* OrvikWin::GetTimeDate(bool back) {
  std::snprintf(DateStamp, sizeof DateStamp, "%s", SessionDateStamp(session_, back).c_str());
  return DateStamp;
}
// True means failure: any result but kFilled gives true.
bool OrvikWin::Header2mini(Miniheader* out, long article, char* email) {
  return ReadSessionHead(session_, static_cast<unsigned long>(article), out, email) !=
         HeadResult::kFilled;
}
OverviewResult OrvikWin::INNHeader2mini(Miniheader* out, char* email, OverviewAnswer* response) {
  return ReadSessionOverview(session_, out, email, response);
}
// Inverted like Header2mini: false when OverviewRecordOf succeeds for `article`.
bool OrvikWin::INNHeader2miniPart2(Miniheader* out, char* email, const OverviewAnswer& response,
                                   unsigned long article) {
  return !OverviewRecordOf(response, article, out, email);
}

// Changes the number only; the list widget's own selection stays as it is.
void OrvikWin::SetSelectedRow(int row) { SelectedRow = row; }

void OrvikWin::RedrawThreadList() {
  Lock();
  ThreadViewWin();
  Unlock();
}

void OrvikWin::FetchRebuiltGroup(const std::string& group, const std::string& fileName,
                                 bool last500) {
  // Set right before the fetch it is meant for, which takes it at once.
  Fetch500Once = last500;
  FetchGroup(group, fileName);
  // Cleared again in case the fetch ended before taking it, or the next ordinary fetch would
  // inherit the limit.
  Fetch500Once = false;
}

void OrvikWin::QuietenLists(bool quiet, bool redrawThreads) {
  Lock();
  if (SubscribedList != nullptr)
    SubscribedList->SetSelectionMessage(new BMessage(quiet ? kMxxx : kMgch));
  // Here the invocation message is swapped, not the selection message as above.
  if (ThreadList != nullptr) ThreadList->SetInvocationMessage(new BMessage(quiet ? kMxxx : kMvtn));
  if (redrawThreads) ThreadViewWin();
  Unlock();
}
