#include "app/Nstat.h"

#include <cstdio>

#include "app/Globals.h"
#include "platform/interface/StringView.h"

// The panel starts beside the main window's top right corner (the main window spans 40 to 630
// across from 50 down), clear of its title bar and its buttons. It can be made wider, to read
// long lines whole, and taller; it never shrinks below its first size.
namespace {
const BRect kPanelFrame(644, 50, 794, 102);
constexpr float kLargestSide = 10000;
}  // namespace

Nstat::Nstat()
    : BWindow(kPanelFrame, "NStat", B_FLOATING_WINDOW_LOOK, B_FLOATING_APP_WINDOW_FEEL,
              B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_AVOID_FOCUS) {
  SetSizeLimits(Bounds().Width(), kLargestSide, Bounds().Height(), kLargestSide);
  BView* background = new BView(Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
  background->SetViewColor(0, 0, 0);
  AddChild(background);
  for (size_t i = 0; i < kStatusLineCount; ++i) {
    float top = 3 + 12 * static_cast<float>(i);
    float width = i + 1 == kStatusLineCount ? 155 : 145;
    char name[8];
    std::snprintf(name, sizeof name, "line%zu", i + 1);
    lines_[i] = new BStringView(BRect(3, top, 3 + width, top + 12), name, "",
                                B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
    lines_[i]->SetViewColor(0, 0, 0);
    lines_[i]->SetLowColor(0, 0, 0);
    if (i + 1 == kStatusLineCount) {
      lines_[i]->SetHighColor(0, 208, 0);
    } else {
      lines_[i]->SetHighColor(0, 170, 0);
    }
    background->AddChild(lines_[i]);
  }
}

void Nstat::NSStat(int kind, const char* text) {
  if (!Lock()) return;
  log_.Add(kind, text ? text : "");
  ShowLines();
  Unlock();
}

void Nstat::NSPer(int step) {
  if (!Lock()) return;
  log_.SetProgress(step);
  ShowLines();
  Unlock();
}

void Nstat::ShowLines() {
  for (size_t i = 0; i < kStatusLineCount; ++i) lines_[i]->SetText(log_.Line(i).c_str());
}
