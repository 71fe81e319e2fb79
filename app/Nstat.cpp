#include "app/Nstat.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/Globals.h"
#include "platform/interface/StringView.h"

// The panel starts beside the main window's top right corner (the main window spans 40 to 630
// across from 50 down), clear of its title bar and its buttons. It can be made wider, to read
// long lines whole, and taller, to read the lines before the last four; it never shrinks below
// its first size.
namespace {
const BRect kPanelFrame(644, 50, 794, 102);
constexpr float kLargestSide = 10000;
constexpr float kLineHeight = 12;
constexpr float kFirstLineTop = 3;
constexpr float kLineLeft = 3;
// Lines 1 to 3 end 5 pixels short of the panel's right side; the newest line 5 beyond it.
constexpr float kLineInset = 5;
constexpr float kNewestLineOverhang = 5;

BStringView* MakeLine(const char* name, float top, float right, bool newest) {
  auto* line = new BStringView(BRect(kLineLeft, top, right, top + kLineHeight), name, "",
                               B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
  line->SetViewColor(0, 0, 0);
  line->SetLowColor(0, 0, 0);
  if (newest) {
    line->SetHighColor(0, 208, 0);
  } else {
    line->SetHighColor(0, 170, 0);
  }
  return line;
}

}  // namespace

Nstat::Nstat()
    : BWindow(kPanelFrame, "NStat", B_FLOATING_WINDOW_LOOK, B_FLOATING_APP_WINDOW_FEEL,
              B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_AVOID_FOCUS) {
  SetSizeLimits(Bounds().Width(), kLargestSide, Bounds().Height(), kLargestSide);
  background_ = new BView(Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
  background_->SetViewColor(0, 0, 0);
  AddChild(background_);
  const float width = Bounds().Width();
  for (size_t i = 0; i < kStatusLineCount; ++i) {
    const bool newest = i + 1 == kStatusLineCount;
    char name[8];
    std::snprintf(name, sizeof name, "line%zu", i + 1);
    lines_[i] = MakeLine(name, kFirstLineTop + kLineHeight * static_cast<float>(i),
                         newest ? width + kNewestLineOverhang : width - kLineInset, newest);
    background_->AddChild(lines_[i]);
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

void Nstat::FrameResized(float /*width*/, float /*height*/) {
  LayOutLines();
  ShowLines();
}

void Nstat::LayOutLines() {
  const float height = Bounds().Height();
  const size_t fit = static_cast<size_t>(std::max(0.0f, (height - kFirstLineTop) / kLineHeight));
  const size_t wanted = std::min(fit, kStatusLinesKept) > kStatusLineCount
                            ? std::min(fit, kStatusLinesKept) - kStatusLineCount
                            : 0;
  while (earlier_.size() > wanted) {
    BStringView* gone = earlier_.back();
    earlier_.pop_back();
    background_->RemoveChild(gone);
    delete gone;
  }
  while (earlier_.size() < wanted) {
    const std::string name = "earlier" + std::to_string(earlier_.size() + 1);
    BStringView* line = MakeLine(name.c_str(), 0, Bounds().Width() - kLineInset, false);
    // Above the lines already there, in the order the panel shows them from the top.
    background_->AddChild(line, earlier_.empty() ? lines_[0] : earlier_.back());
    earlier_.push_back(line);
  }
  // From the top: the earlier lines, oldest first, then line1 to line4.
  float top = kFirstLineTop;
  for (size_t i = earlier_.size(); i > 0; --i, top += kLineHeight)
    earlier_[i - 1]->MoveTo(kLineLeft, top);
  for (BStringView* line : lines_) {
    line->MoveTo(kLineLeft, top);
    top += kLineHeight;
  }
}

void Nstat::ShowLines() {
  for (size_t i = 0; i < kStatusLineCount; ++i) lines_[i]->SetText(log_.Line(i).c_str());
  for (size_t i = 0; i < earlier_.size(); ++i) earlier_[i]->SetText(log_.Earlier(i + 1).c_str());
}
