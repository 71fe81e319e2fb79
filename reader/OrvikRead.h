// The reader window: one article of a thread's article list, with Next and Prev through the
// list, Keep into the kept archive, UUDecode, and the buttons that answer or filter it. The
// fetch itself is reader/ArticleFetch.h; this window shows what it gives.
//
// The group, its group file and the rows of the article list are taken when the window is made,
// so that the reader keeps to the thread it was opened on whatever the main window shows later
// (an "Update All" walks through every group meanwhile).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "index/GroupFileStore.h"
#include "platform/interface/Window.h"
#include "reader/ArticleView.h"
#include "reader/ReadingOrder.h"

class BButton;
class BTextControl;
class BTextView;
class OrvikWin;
struct ReaderSession;

class OrvikRead : public BWindow {
 public:
  // Opens on the selected row of the main window's thread list (the first when none is
  // selected) and fetches its article before the caller shows the window. Call on the main
  // window's thread, with the window locked.
  explicit OrvikRead(OrvikWin* window);

  void MessageReceived(BMessage* message) override;
  // The reader's keys, whichever view has the focus: Space pages the body down and at its end
  // reads on to the next unread article (of the thread, the group, then the next group, asked
  // first); Page Down only pages; Backspace and Page Up page back; n and p the next and previous
  // unread article, N and P the next and previous article of the thread; k marks the thread read
  // and reads on to the next thread with unread articles; h shows every header line or the few at a
  // glance; Return and Escape close the window.
  bool KeyBeforeFocus(const char* bytes, int32_t numBytes) override;

  // Fetches, stores, marks and shows the article of row ArticleIndex; 0 when it was shown or
  // the group file is missing, 1 when the fetch stopped on a failure.
  int ReadMessage();
  // Moves the article into the kept archive and records it in the kept index; false (and
  // nothing recorded) when there is no article to keep or it could not be moved.
  bool KeepMessage();

  int32_t ArticleIndex = 0;
  // The sender's address of the article shown; empty when none.
  std::string SenderAddress;

 private:
  // The keys that read another article: refused ("Function locked out") while a job holds the
  // connection.
  bool LockedOut();
  // Moves to row ArticleIndex +1 or -1 of the article list, as Next and Prev do.
  void StepInThread(int32_t step);
  // Opens the next (or previous) unread article; at the group's end, the next group's first.
  void OpenUnread(bool forward);
  // Opens the article of `spot` in the reading order, showing its place in the main window.
  void OpenSpot(ReadingSpot spot);
  // Marks every article of the thread shown read in the group file, and opens the next unread.
  void MarkThreadReadAndGoOn();
  // The group's reading order from the group file as it is now, made on the first call after the
  // group changed; null when the file cannot be read.
  GroupReadingOrder* Order();
  // Where the article shown is in the reading order.
  std::optional<ReadingSpot> SpotShown();
  // Asks whether to go on to the next subscribed group with unread articles, and opens its first
  // one (fetching the group's headers first when it has never been fetched); false when there is
  // none or the answer is No.
  bool GoToNextGroup();
  // Opens the first unread article of the group just made current.
  void OpenGroupStart();
  // Shows the header lines kept of the article shown: all, or those at a glance.
  void ShowHeaderLines();

  // Shows the fetched texts in the views with their colours.
  void ShowHeader(const std::string& headerText);
  void ShowBody(const std::string& bodyText);
  // Whether Currentarticle and SenderAddress belong to the row shown: the buttons that use them
  // are enabled only then.
  void SetArticleShown(bool shown);

  // The main window, for the windows opened from this one, and its session.
  OrvikWin* window_;
  ReaderSession& session_;
  std::string group_;
  std::string groupFile_;
  std::vector<int32_t> rows_;  // the record offset of each row of the article list
  int32_t posEnd_ = 0;
  bool articleShown_ = false;
  std::string subject_, author_;  // the record's, as the group file holds them
  std::string headerText_;        // the header lines of the article shown
  bool allHeaders_ = false;       // every header line shown, not only those at a glance
  BodyPages pages_;
  // The group file as the reading order was made from, and the order over it.
  GroupFileCopy orderFile_;
  std::optional<GroupReadingOrder> order_;
  // The records of the group this reader opened before its reading order was made, which the
  // thread list the reader was opened from listed as unread.
  std::vector<int32_t> readSinceListed_;
  // The thread of the reading order whose articles rows_ holds, once the reader moved to it.
  std::optional<size_t> orderThread_;

  BTextView* header_ = nullptr;
  BTextView* body_ = nullptr;
  BTextControl* authorField_ = nullptr;
  BTextControl* subjectField_ = nullptr;
  BButton* next_ = nullptr;
  BButton* prev_ = nullptr;
  BButton* keep_ = nullptr;
  BButton* followUp_ = nullptr;
  BButton* email_ = nullptr;
  BButton* decode_ = nullptr;
  BButton* kill_ = nullptr;
};
