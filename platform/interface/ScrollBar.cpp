/*
 * Keeps a position within a range and describes both to the display, together with the id of the
 * target view. Program calls and user input meet in SetValue, which clamps the position.
 */
#include "platform/interface/ScrollBar.h"

#include <algorithm>

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
                       orientation direction)
    : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW),
      target_(target),
      min_(min),
      max_(max),
      orientation_(direction) {}

void BScrollBar::SetRange(float min, float max) {
  min_ = min;
  // A reversed range collapses onto its lower end: SetRange(5, 2) gives 5 to 5. This also keeps
  // the bounds in the order std::clamp requires.
  max_ = std::max(min, max);
  value_ = std::clamp(value_, min_, max_);
  StateChanged();
}

void BScrollBar::GetRange(float* min, float* max) const {
  if (min) *min = min_;
  if (max) *max = max_;
}

void BScrollBar::SetValue(float value) {
  value_ = std::clamp(value, min_, max_);
  StateChanged();
}

void BScrollBar::SetSteps(float smallStep, float largeStep) {
  smallStep_ = smallStep;
  largeStep_ = largeStep;
}

void BScrollBar::SetTarget(BView* target) {
  target_ = target;
  StateChanged();
}

void BScrollBar::HandleInput(const display::InputEvent& event) {
  if (event.type == display::InputEvent::Type::kSetValue) SetValue(static_cast<float>(event.value));
}

void BScrollBar::FillState(display::ControlState& state) const {
  state.rangeMin = min_;
  state.rangeMax = max_;
  // The fraction is dropped, so a position of 2.7 goes out as 2.
  state.value = static_cast<int32_t>(value_);
  state.vertical = orientation_ == B_VERTICAL;
  // An id of 0 stands for no target.
  state.targetId = target_ ? target_->ViewId() : 0;
}
