/*
 * Turning a button on stores its own value first, then switches off the other radio buttons among
 * the parent's direct children. User input takes the same path before sending the message, so the
 * group is already settled when Invoke runs.
 */
#include "platform/interface/RadioButton.h"

BRadioButton::BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
                           uint32_t resizingMode, uint32_t flags)
    : BControl(frame, name, label, message, resizingMode, flags) {}

void BRadioButton::SetValue(int32_t value) {
  BControl::SetValue(value ? B_CONTROL_ON : B_CONTROL_OFF);
  if (value == B_CONTROL_OFF || Parent() == nullptr) return;
  for (int32_t i = 0; i < Parent()->CountChildren(); ++i) {
    auto* sibling = dynamic_cast<BRadioButton*>(Parent()->ChildAt(i));
    // Naming the base method stores the sibling's value without running this override again for
    // it.
    if (sibling != nullptr && sibling != this) sibling->BControl::SetValue(B_CONTROL_OFF);
  }
}

// Clicking a radio button that is already on sends its message again, as the original does.
void BRadioButton::HandleInput(const display::InputEvent& event) {
  if (!IsEnabled()) return;
  using Type = display::InputEvent::Type;
  if (event.type == Type::kClick || (event.type == Type::kSetValue && event.value)) {
    SetValue(B_CONTROL_ON);
    Invoke();
  }
}
