// A push button.
#pragma once

#include "platform/interface/Control.h"

// Label, value and message live in BControl; the button adds a default flag, which plays no part
// in how a click is handled.
class BButton : public BControl {
 public:
  BButton(BRect frame, const char* name, const char* label, BMessage* message,
          uint32_t resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
          uint32_t flags = B_WILL_DRAW | B_NAVIGABLE);

  // Reports a state change even if the flag already had this value.
  void MakeDefault(bool isDefault);
  bool IsDefault() const { return default_; }
  void HandleInput(const display::InputEvent& event) override;

 protected:
  display::ControlKind Kind() const override { return display::ControlKind::kButton; }

 private:
  bool default_ = false;
};
