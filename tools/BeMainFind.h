// The find window ("User"): a field for a piece of text and the buttons Find, which selects the
// first row of the main window's article list whose subject holds it, and Find Next, which goes
// on after the selected row.
#pragma once

#include "platform/interface/Window.h"

class BTextControl;
class MainView;
class OrvikWin;

inline constexpr char kFindTitle[] = "User";

class BeMainFind : public BWindow {
 public:
  BeMainFind(BRect frame, OrvikWin* window);

  void MessageReceived(BMessage* message) override;

  // Find (next = 0) from the first row, Find Next (next = 1) from the row after the selected one.
  // The main window is locked for the whole search.
  void MGSearch(int next);

 private:
  MainView& view_;
  BTextControl* find_;
};
