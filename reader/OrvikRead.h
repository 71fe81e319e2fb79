// The reader window: one article of a thread's article list, with Next and Prev through the
// list, Keep into the kept archive, UUDecode, and the buttons that answer or filter it. The
// fetch itself is reader/ArticleFetch.h; this window shows what it gives.
//
// The group, its group file and the rows of the article list are taken when the window is made,
// so that the reader keeps to the thread it was opened on whatever the main window shows later
// (an "Update All" walks through every group meanwhile).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/interface/Window.h"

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
  // Shows the fetched texts in the views with their colours.
  void ShowHeader(const std::string& headerText);
  void ShowBody(const std::string& bodyText);
  // Whether Currentarticle and SenderAddress belong to the row shown: the buttons that use them
  // are enabled only then.
  void SetArticleShown(bool shown);

  // The main window, for the windows opened from this one, and its session.
  OrvikWin* window_;
  ReaderSession& session_;
  const std::string group_;
  const std::string groupFile_;
  std::vector<int32_t> rows_;  // the record offset of each row of the article list
  int32_t posEnd_ = 0;
  bool articleShown_ = false;
  std::string subject_, author_;  // the record's, as the group file holds them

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
