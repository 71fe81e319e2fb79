// What the other windows and the jobs ask of the main window's own views and commands. The main
// window implements it; a window handed the session reaches the main window only through it, so
// that no window knows the main window's class.
#pragma once

#include <functional>
#include <string>

class MainView {
 public:
  virtual ~MainView() = default;

  // The archive the thread list shows or showed last: kSentArchive or kKeptArchive. Window locked.
  virtual int ShownArchive() const = 0;
  // The thread list's selected row: -1 for none, 0 without a list. Window locked.
  virtual int SelectedThreadRow() const = 0;
  // Selects the first thread row, from the top or after the selected row, whose subject holds
  // `pattern`; none is selected when none holds it. Locks the main window.
  virtual void SelectThreadBySubject(const std::string& pattern, bool afterSelected) = 0;
  // Runs `change` with the main window locked and, when it returns true, lists the subscribed
  // groups again from the Subscribed file; false when the window could not be locked.
  virtual bool ChangeSubscribedGroups(const std::function<bool()>& change) = 0;
};
