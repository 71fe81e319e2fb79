/*
 * Holds the label, value and enabled state that controls share, and puts them into the display's
 * state and into outgoing messages. A change is reported with StateChanged; setting a value or
 * enabled state already held reports nothing.
 */
#include "platform/interface/Control.h"

#include "platform/interface/Window.h"

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
                   uint32_t resizingMode, uint32_t flags)
    : BView(frame, name, resizingMode, flags), BInvoker(message), label_(label ? label : "") {}

void BControl::SetLabel(const char* label) {
  label_ = label ? label : "";
  StateChanged();
}

void BControl::SetValue(int32_t value) {
  if (value == value_) return;
  value_ = value;
  StateChanged();
}

void BControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  StateChanged();
}

// A disabled control sends nothing.
status_t BControl::Invoke(BMessage* message) {
  if (!enabled_) return B_ERROR;
  return BInvoker::Invoke(message);
}

BHandler* BControl::DefaultTarget() const { return Window(); }

void BControl::AddInvokeFields(BMessage* message) const {
  // Stored as a BControl pointer: a receiver must cast the void pointer back to BControl, not
  // straight to BInvoker, whose part lies elsewhere in the object.
  message->AddPointer("source", this);
  message->AddInt32("be:value", value_);
}

void BControl::FillState(display::ControlState& state) const {
  state.label = label_;
  state.value = value_;
  state.enabled = enabled_;
}
