// The main window's command dispatcher: short actions run here on the window's thread, dialogs
// are opened, and the long network jobs (app/Workers.h) go to worker threads.
#include "app/CommandCodes.h"
#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "app/StatusLines.h"
#include "app/Workers.h"
#include "archive/SKViewIt.h"
#include "compose/BeNewMail.h"
#include "compose/BeNewPost.h"
#include "config/BeReopConfig.h"
#include "config/BeUserConfig.h"
#include "config/OrvikConfig.h"
#include "platform/interface/Button.h"
#include "platform/interface/CheckBox.h"
#include "platform/interface/ListView.h"
#include "groups/GroupNewList.h"
#include "kill/BKillControl.h"
#include "binaries/ManualFileDecode.h"
#include "reader/OrvikRead.h"
#include "tools/BeMainFind.h"
#include "tools/BeRot13.h"

// Each case ends in a break, and an early break inside a case drops the command with nothing
// further done. Since this runs on the window's own thread, whatever a case calls directly keeps
// the window from answering until it returns.
void OrvikWin::MessageReceived(BMessage* message) {
  const float x = XOrigin;
  const float y = YOrigin;
  switch (message->what) {
    case kMget:
      StartJob(kStartupJob);
      break;

    case kMcrq:
      // Reconnecting is refused while a job has the lock; the user gets a status line instead.
      if (Session().jobs.LockedOut()) {
        StatusPanel->NSStat(kStatusInfo, "Connect currently lockedout");
      } else {
        ReIntConnect();
      }
      break;

    case kMugg:
      StartJob(kUpdateGroupJob);
      break;

    case kMuga:
      StartJob(kUpdateAllJob);
      break;

    case kMgls:
      StartJob(kGroupListJob);
      break;

    case kMgch:
    case kMbvw:
      // With no list or no selected group nothing changes, not even the view mode.
      if (SubscribedList == nullptr || SubscribedList->CurrentSelection() < 0) break;
      // 0 is the group view; 1 and 2, set further down, are Sent and Kept. It is set before the
      // GroupViewEnabled test, so it changes even when the threads are not shown now.
      ViewMode = 0;
      if (!GroupViewEnabled) break;  // an "Update All" is walking through the groups
      SetEnabledIfPresent(UpdateGroupButton, true);
      SetEnabledIfPresent(UpdateAllButton, true);
      SetEnabledIfPresent(NewArticleButton, true);
      ThreadViewWin();
      break;

    case kMftr:
      // The message itself is passed on here, not just its code.
      ShowFetchedThreads(message);
      break;

    case kMvur:
      // Without the check box the previous setting stays in force.
      if (UnreadCheck != nullptr) UnreadOnly = UnreadCheck->Value() == B_CONTROL_ON;
      SetEnabledIfPresent(UpdateGroupButton, true);
      SetEnabledIfPresent(UpdateAllButton, true);
      ThreadViewWin();
      break;

    case kMvtn:
      SetEnabledIfPresent(UpdateGroupButton, false);
      SetEnabledIfPresent(UpdateAllButton, false);
      // One command serves three levels. In Sent or Kept the row opens there, with no test of lock
      // or connection. In a group, the thread's articles are listed first, and a row of that list
      // opens the reader. The reader's lock is a named local object, so it lasts until the branch
      // ends, covering both the making and the showing. Without a connection nothing opens.
      if (ViewMode != 0) {
        (new SKViewIt(this))->Show();
      } else if (!ArticleListShown) {
        MakeThread();
      } else if (Session().jobs.LockedOut()) {
        // A job holds the connection: the reader would keep this window waiting until it ends.
        StatusPanel->NSStat(kStatusInfo, "Function locked out");
      } else if (News.Connected()) {
        // The reader fetches its first article while it is made, on this thread.
        JobRunner::LockoutHold hold(Session().jobs);
        (new OrvikRead(this))->Show();
      }
      break;

    case kMsnt:
    case kMkpt:
      // Must be set before SKViewWin and stays set afterwards: kMvtn uses it to choose what a row
      // opens.
      ViewMode = message->what == kMsnt ? 1 : 2;
      SetEnabledIfPresent(UpdateGroupButton, false);
      SetEnabledIfPresent(UpdateAllButton, false);
      SetEnabledIfPresent(NewArticleButton, false);
      SetEnabledIfPresent(MessagesButton, false);
      SKViewWin();
      break;

    case kMfsi:
      // 1 is Sent and 2 is Kept, the same numbers as in ViewMode.
      SKRemRebuild(1);
      break;

    case kMfki:
      SKRemRebuild(2);
      break;

    // The rectangle is placed from the window's origin values: with x 100 and y 80 it runs from
    // (100, 80) to (300, 280). No pointer to the dialog is kept here.
    case kMccn:
      (new OrvikConfig(BRect(x, y, x + 200, y + 200), this))->Show();
      break;

    case kMnew:
      // A new article needs a connection and is silently not opened without one; New Email below
      // has no such test.
      if (News.Connected()) (new BeNewPost(nullptr, this, true))->Show();
      break;

    case kMnml:
      (new BeNewMail(this, false))->Show();
      break;

    case kMusr:
      (new BeUserConfig(BRect(x, y, x + 300, y + 200), this))->Show();
      break;

    // Starts 20 higher than the User ID dialog but has the same bottom edge, y + 200, so it is 20
    // taller.
    case kMrot:
      (new BeReopConfig(BRect(x, y - 20, x + 300, y + 200), this))->Show();
      break;

    case kMmud:
      (new ManualFileDecode(this))->Show();
      break;

    case kMkit:
      // Runs to its end on this thread, and the status line is written after it returns.
      Knit();
      StatusPanel->NSStat(kStatusInfo, "Knit! :o)");
      break;

    case kMhrr:
      Help();
      break;

    case kMsng:
      GroupNewList::Open(BRect(x - 200, y - 100, x + 200, y + 200), this);
      break;

    case kMr13:
      (new BeRot13())->Show();
      break;

    case kMplk:
      (new BKillControl(nullptr, this))->Show();
      break;

    case kMfnd:
      // The same condition as for showing a group: a group must be selected, or nothing opens.
      if (SubscribedList == nullptr || SubscribedList->CurrentSelection() < 0) break;
      (new BeMainFind(BRect(x, y, x + 300, y + 78), this))->Show();
      break;

    case kMfgr:
      // The argument picks the extent of the rebuild: 0 from the last read article, 1 the last 500
      // articles, 2 the full group.
      FixGroup(0);
      break;

    case kMl3d:
      FixGroup(1);
      break;

    case kMfga:
      FixGroup(2);
      break;

    case kMxxx:
      StatusPanel->NSStat(kStatusInfo, "Function locked out");
      break;

    case kMmtr:
      MarkSelectedThreadRead();
      break;

    case kMmgr:
      MarkCurrentGroupRead();
      break;

    case kMmau:
      MarkSelectedArticleUnread();
      break;

    case kMucn:
      ShowUnreadCounts();
      break;

    default:
      // Codes not listed above must reach the base class, which handles the window system's own
      // messages.
      BWindow::MessageReceived(message);
      break;
  }
}
