// A radio button: turning one on turns off the other radio buttons of the same parent view.
#pragma once

#include "platform/interface/Control.h"

class BRadioButton : public BControl {
 public:
  BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
               uint32_t resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
               uint32_t flags = B_WILL_DRAW | B_NAVIGABLE);

  void SetValue(int32_t value) override;
  void HandleInput(const display::InputEvent& event) override;

 protected:
  display::ControlKind Kind() const override { return display::ControlKind::kRadioButton; }
};
