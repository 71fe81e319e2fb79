/*
 * Wraps a target view in a border with optional scroll bars. The frame is worked out from the
 * target's size first, then the constructor moves the target inside the border and places the bars
 * against its right and bottom edges. After that the resizing modes keep the parts in place.
 */
#include "platform/interface/ScrollView.h"

namespace {

float BorderWidth(border_style border) {
  switch (border) {
    case B_FANCY_BORDER: return 2;
    case B_PLAIN_BORDER: return 1;
    case B_NO_BORDER:
    default: return 0;
  }
}

}  // namespace

// Static because it runs before the base class is built. With both bars and a border of 2, a
// target at (10, 10, 110, 110) gives (8, 8, 126, 126).
BRect BScrollView::FrameFor(BView* target, bool horizontal, bool vertical, border_style border) {
  BRect frame = target ? target->Frame() : BRect(0, 0, 0, 0);
  float inset = BorderWidth(border);
  frame.InsetBy(-inset, -inset);
  if (vertical) frame.right += B_V_SCROLL_BAR_WIDTH;
  if (horizontal) frame.bottom += B_H_SCROLL_BAR_HEIGHT;
  return frame;
}

BScrollView::BScrollView(const char* name, BView* target, uint32_t resizingMode, uint32_t flags,
                         bool horizontal, bool vertical, border_style border)
    : BView(FrameFor(target, horizontal, vertical, border), name, resizingMode, flags),
      target_(target),
      border_(border) {
  float inset = BorderWidth(border);
  if (target_ != nullptr) {
    // Must come after FrameFor has read the target's old position, which decides where the scroll
    // view itself lies.
    target_->MoveTo(inset, inset);
    AddChild(target_);
  }
  BRect bounds = Bounds();
  BRect inner = target_ ? target_->Frame() : bounds;
  if (vertical) {
    BRect bar(inner.right + 1, inner.top, inner.right + B_V_SCROLL_BAR_WIDTH, inner.bottom);
    vertical_ = new BScrollBar(bar, "_VSB_", target_, 0, 0, B_VERTICAL);
    // BScrollBar starts with B_FOLLOW_NONE, so without this the bar would stay put when the scroll
    // view grows.
    vertical_->SetResizingMode(B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM);
    AddChild(vertical_);
  }
  if (horizontal) {
    BRect bar(inner.left, inner.bottom + 1, inner.right, inner.bottom + B_H_SCROLL_BAR_HEIGHT);
    horizontal_ = new BScrollBar(bar, "_HSB_", target_, 0, 0, B_HORIZONTAL);
    horizontal_->SetResizingMode(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
    AddChild(horizontal_);
  }
}

// Returns null for a bar the constructor was not asked to make.
BScrollBar* BScrollView::ScrollBar(orientation direction) const {
  return direction == B_VERTICAL ? vertical_ : horizontal_;
}

void BScrollView::SetBorder(border_style border) {
  border_ = border;
  StateChanged();
}

void BScrollView::FillState(display::ControlState& state) const {
  state.border = ToDisplayBorder(border_);
  state.targetId = target_ ? target_->ViewId() : 0;
}
