// A check box: its value is B_CONTROL_ON or B_CONTROL_OFF; a click toggles it and sends the
// message.
#pragma once

#include "platform/interface/Control.h"

class BCheckBox : public BControl {
 public:
  BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
            uint32_t resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
            uint32_t flags = B_WILL_DRAW | B_NAVIGABLE);

  void HandleInput(const display::InputEvent& event) override;

 protected:
  display::ControlKind Kind() const override { return display::ControlKind::kCheckBox; }
};
