// The status panel: a small floating window that always shows the last four status lines.
// Any thread may report through it; it locks only its own window.
#pragma once

#include "app/StatusLines.h"
#include "platform/interface/Window.h"

class BStringView;

class Nstat : public BWindow {
 public:
  Nstat();

  // Adds a line: kind 0 a command sent ("c> "), 1 a server reply ("s< "), other information.
  void NSStat(int kind, const char* text);
  // Shows the progress bar for `step` on the newest line, in place.
  void NSPer(int step);

 private:
  void ShowLines();

  StatusLog log_;
  BStringView* lines_[kStatusLineCount] = {};
};
