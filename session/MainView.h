// What the other windows and the jobs ask of the main window's own views and commands. The main
// window implements it; a window handed the session reaches the main window only through it, so
// that no window knows the main window's class.
#pragma once

#include <string>

class MainView {
 public:
  virtual ~MainView() = default;
};
