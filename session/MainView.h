// What the other windows and the jobs ask of the main window's own views and commands. The main
// window implements it; a window handed the session reaches the main window only through it, so
// that no window knows the main window's class.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct NetworkJob;

class MainView {
 public:
  virtual ~MainView() = default;
  // Starts the start-up job (connect, group lists, resending) again, after a reconnection.
  virtual void RestartStartupJob() = 0;

  // Records which record the thread list's row drawn selected stands for; safe from any thread.
  virtual void SetSelectedRow(int row) = 0;
  // Draws the thread list of the current group again, locking the window for it.
  virtual void RedrawThreadList() = 0;
  // Fetches the headers of `group` into `fileName` after a rebuild; `last500` takes only the
  // newest 500 articles.
  virtual void FetchRebuiltGroup(const std::string& group, const std::string& fileName,
                                 bool last500) = 0;
  // While the purge rewrites group files, selecting a group or opening a row does nothing
  // (`quiet`); after it they work again, and with `redrawThreads` the thread list is drawn again.
  // Locks the window.
  virtual void QuietenLists(bool quiet, bool redrawThreads) = 0;

  // The archive the thread list shows or showed last: kSentArchive or kKeptArchive. Window locked.
  virtual int ShownArchive() const = 0;
  // The thread list's selected row: -1 for none or without a list. Window locked.
  virtual int SelectedThreadRow() const = 0;
  // Selects the first thread row, from the top or after the selected row, whose subject holds
  // `pattern`; none is selected when none holds it. Locks the main window.
  virtual void SelectThreadBySubject(const std::string& pattern, bool afterSelected) = 0;
  // Runs `change` with the main window locked and, when it returns true, lists the subscribed
  // groups again from the Subscribed file; false when the window could not be locked.
  virtual bool ChangeSubscribedGroups(const std::function<bool()>& change) = 0;

  // Starts `job` (a constant of static storage) as the main window's own jobs start, locking the
  // window for it: refused ("Function locked out") while a network job runs. True when it started.
  virtual bool StartSessionJob(const NetworkJob& job) = 0;

  // The reader's place in the main window's lists (app/ReadingLinks.cpp).
  // Whether the thread list shows only the threads with unread articles.
  virtual bool ListsUnreadOnly() const = 0;
  // Selects the article at `offset` of the current group's record area (record `record`) in the
  // article list, listing the articles of its thread first when the list shows another thread or
  // none; `threadRecord` is the record that opens the thread's row. With kNoReadingRecord for
  // both, the article is selected only when the list shows it. Locks the main window.
  static constexpr uint32_t kNoReadingRecord = UINT32_MAX;
  virtual void ShowReadingPosition(int32_t offset, uint32_t record, uint32_t threadRecord) = 0;
  // Makes `group` the group shown, selected in the subscribed list with its threads listed; with
  // `update`, starts the fetch of its headers as Update Group does. False when the group is not
  // in the list or the fetch was refused. Locks the main window.
  virtual bool ShowGroupForReading(const std::string& group, bool update) = 0;
};
