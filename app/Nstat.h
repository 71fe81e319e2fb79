// The status panel: a small floating window that always shows the last four status lines, and
// more of the earlier ones above them when it is made taller. Any thread may report through it;
// it locks only its own window.
#pragma once

#include <vector>

#include "app/StatusLines.h"
#include "nntp/SessionEcho.h"
#include "platform/interface/Window.h"

class BStringView;

class Nstat : public BWindow, public SessionEcho {
 public:
  Nstat();

  // The session's lines: NSStat and NSPer.
  void Echo(int kind, const std::string& text) override { NSStat(kind, text.c_str()); }
  void Progress(int step) override { NSPer(step); }

  // Adds a line of `kind`: kStatusCommand, kStatusReply or kStatusInfo (see app/StatusLines.h).
  void NSStat(int kind, const char* text);
  // Shows the progress bar for `step` on the newest line, in place.
  void NSPer(int step);

  // A taller panel shows as many earlier lines as fit above the four, which keep to the bottom.
  void FrameResized(float width, float height) override;

 private:
  void ShowLines();
  // Makes or removes the earlier lines' views and places all lines for the panel's height.
  void LayOutLines();

  StatusLog log_;
  BView* background_ = nullptr;
  BStringView* lines_[kStatusLineCount] = {};
  // The views of the earlier lines: [0] "earlier1" just above line1, then further up.
  std::vector<BStringView*> earlier_;
};
