/*
 * Turns a click on an enabled button into an Invoke, which sends its message; other input, or a
 * click while disabled, does nothing.
 */
#include "platform/interface/Button.h"

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
                 uint32_t resizingMode, uint32_t flags)
    : BControl(frame, name, label, message, resizingMode, flags) {}

void BButton::MakeDefault(bool isDefault) {
  default_ = isDefault;
  StateChanged();
}

void BButton::HandleInput(const display::InputEvent& event) {
  if (event.type == display::InputEvent::Type::kClick && IsEnabled()) Invoke();
}
