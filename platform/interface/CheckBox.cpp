/*
 * Flips a check box between on and off for a click, or sets it to the value the display names, and
 * then sends its message.
 */
#include "platform/interface/CheckBox.h"

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
                     uint32_t resizingMode, uint32_t flags)
    : BControl(frame, name, label, message, resizingMode, flags) {}

void BCheckBox::HandleInput(const display::InputEvent& event) {
  if (!IsEnabled()) return;
  using Type = display::InputEvent::Type;
  if (event.type == Type::kClick) {
    // The value changes first, so that the message Invoke sends carries the new one.
    SetValue(Value() == B_CONTROL_ON ? B_CONTROL_OFF : B_CONTROL_ON);
    Invoke();
  } else if (event.type == Type::kSetValue) {
    int32_t value = event.value ? B_CONTROL_ON : B_CONTROL_OFF;
    if (value == Value()) return;
    SetValue(value);
    Invoke();
  }
}
