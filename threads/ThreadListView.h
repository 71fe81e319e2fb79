// The main window's thread list: the threads of the group selected in the subscribed list, or
// the articles of the thread of the selected row, as rows of the list view, read from the
// session's group file store. Built with the main window locked, from its message loop or from a
// worker that has locked it; the window hands in its widgets (any of which may be null) and the
// flags the list is drawn by.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class BButton;
class BListView;
class BScrollBar;
class BStringView;
class MainView;
struct ReaderSession;

class ThreadListView {
 public:
  // Longest Message-ID kept for the thread opened and the article selected, with its NUL.
  static constexpr size_t kIDBytes = 256;

  // What the list is shown in and with: the main window's widgets and flags.
  struct Parts {
    MainView* rowOwner = nullptr;  // told which row is drawn selected
    BListView* list = nullptr;
    BListView* subscribed = nullptr;
    BScrollBar* scrollBar = nullptr;
    BButton* messagesButton = nullptr;
    BStringView* subjectLabel = nullptr;
    BStringView* countLabel = nullptr;
    BStringView* authorLabel = nullptr;
    const std::atomic<bool>* unreadOnly = nullptr;  // only threads with unread articles
    std::atomic<bool>* articleListShown = nullptr;  // the list shows one thread's articles
    const std::atomic<int>* selectedRow = nullptr;  // the record of the row drawn selected
    char* threadRootID = nullptr;                   // kIDBytes: the thread opened
    char* selectedMessageID = nullptr;              // kIDBytes: the article selected
  };

  ThreadListView(ReaderSession& session, const Parts& parts);

  // Empties the list and fills it with the threads of the group selected in the subscribed list,
  // which becomes the current group.
  void ShowGroupThreads();
  // Replaces the rows by the articles of the thread of the selected row, and fills PosIndex and
  // PosEnd.
  void ShowThreadArticles();
  // Removes every row of the list and deletes it.
  void Empty();
  // The same, and gives the memory of a big list back to the system, so that the list built
  // next does not take fresh memory beside it.
  void Release();
  // Sets the thread opened and the article selected from the record of the row drawn selected
  // and empties the list; true (and both empty) when there is no such record or nothing is
  // selected.
  bool TakeSelectedThread(char* area, int64_t size);

 private:
  ReaderSession& session_;
  Parts parts_;
};
