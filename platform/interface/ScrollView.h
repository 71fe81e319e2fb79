// A frame around a view with scroll bars beside it. The scroll view takes the target as its child
// and is as large as the target plus the bars and the border.
#pragma once

#include "platform/interface/Box.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/View.h"

class BScrollView : public BView {
 public:
  BScrollView(const char* name, BView* target, uint32_t resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
              uint32_t flags = 0, bool horizontal = false, bool vertical = false,
              border_style border = B_FANCY_BORDER);

  BScrollBar* ScrollBar(orientation direction) const;
  BView* Target() const { return target_; }
  void SetBorder(border_style border);
  border_style Border() const { return border_; }

 protected:
  display::ControlKind Kind() const override { return display::ControlKind::kScrollView; }
  void FillState(display::ControlState& state) const override;

 private:
  static BRect FrameFor(BView* target, bool horizontal, bool vertical, border_style border);

  BView* target_;
  BScrollBar* horizontal_ = nullptr;
  BScrollBar* vertical_ = nullptr;
  border_style border_;
};
