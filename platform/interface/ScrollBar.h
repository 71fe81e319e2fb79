// A scroll bar with a range and a position, horizontal or vertical.
#pragma once

#include "platform/interface/View.h"

enum orientation { B_HORIZONTAL, B_VERTICAL };

// BScrollView adds these thicknesses to its own frame and lays out its bars with them, so both
// calculations change together.
constexpr float B_V_SCROLL_BAR_WIDTH = 14;
constexpr float B_H_SCROLL_BAR_HEIGHT = 14;

class BScrollBar : public BView {
 public:
  BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
             orientation direction);

  void SetRange(float min, float max);
  void GetRange(float* min, float* max) const;
  void SetValue(float value);
  float Value() const { return value_; }
  void SetProportion(float proportion) { proportion_ = proportion; }
  float Proportion() const { return proportion_; }
  void SetSteps(float smallStep, float largeStep);
  orientation Orientation() const { return orientation_; }
  void SetTarget(BView* target);
  BView* Target() const { return target_; }

  void HandleInput(const display::InputEvent& event) override;

 protected:
  display::ControlKind Kind() const override { return display::ControlKind::kScrollBar; }
  void FillState(display::ControlState& state) const override;

 private:
  // May be null, which FillState reports as id 0. The bar does not delete the view, so a target
  // that goes away first has to be replaced through SetTarget.
  BView* target_;
  float min_, max_;
  // Starts at 0 whatever range the constructor was given; SetValue and SetRange are the places
  // that clamp it.
  float value_ = 0;
  float proportion_ = 0;
  float smallStep_ = 1, largeStep_ = 10;
  orientation orientation_;
};
