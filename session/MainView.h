// What the other windows and the jobs ask of the main window's own views and commands. The main
// window implements it; a window handed the session reaches the main window only through it, so
// that no window knows the main window's class.
#pragma once

#include <string>

class MainView {
 public:
  virtual ~MainView() = default;
  // Starts the start-up job (connect, group lists, resending) again, after a reconnection.
  virtual void RestartStartupJob() = 0;
  // The row selected in the thread list, -1 for none.
  virtual int SelectedThreadRow() = 0;
  // Decodes the binaries of the article file at `path` (OrvikWin::BinaryDecode).
  virtual bool DecodeArticleBinaries(const std::string& path, std::string* failure) = 0;
  // Lists the article file `fileName`, already moved into the archive `which`, in its index.
  virtual void AddToArchiveIndex(int which, const std::string& subject, const std::string& author,
                                 const std::string& fileName) = 0;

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
};
