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
};
