/*
 * Keeps the text of a one-line field and sends messages as it is edited. SetText, typed keys and
 * text handed over by the display all go through Replace, which applies the byte limit and calls
 * StateChanged only when the text really differs. KeyDown and HandleInput send the modification
 * message themselves, after Replace, so a SetText from code sends none.
 */
#include "platform/interface/TextControl.h"

#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/TypedText.h"

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text,
                           BMessage* message, uint32_t resizingMode, uint32_t flags)
    : BControl(frame, name, label, message, resizingMode, flags), text_(text ? text : "") {
  // A label 40 wide puts the divider at 45; a null or empty label puts it at 0.
  divider_ = label && *label ? StringWidth(label) + 5 : 0;
}

void BTextControl::SetText(const char* text) { Replace(text ? text : ""); }

void BTextControl::Replace(std::string newText) {
  if (maxBytes_ >= 0 && newText.size() > static_cast<size_t>(maxBytes_)) newText.resize(maxBytes_);
  if (newText == text_) return;
  text_ = std::move(newText);
  StateChanged();
}

void BTextControl::SetDivider(float position) {
  divider_ = position;
  StateChanged();
}

void BTextControl::HideTyping(bool hide) {
  hidden_typing_ = hide;
  StateChanged();
}

void BTextControl::SetMaxBytes(int32_t maxBytes) {
  maxBytes_ = maxBytes;
  // Running the present text through Replace again cuts it to the new limit. A negative limit
  // means no limit.
  Replace(text_);
}

void BTextControl::HandleInput(const display::InputEvent& event) {
  if (!IsEnabled()) return;
  using Type = display::InputEvent::Type;
  if (event.type == Type::kSetText) {
    // What was typed, whole: a NUL in it is for the window to refuse, not to cut the text at.
    Replace(event.text);
    if (modification_) Invoke(modification_.get());
  } else if (event.type == Type::kCommit) {
    Invoke();
  }
}

void BTextControl::KeyDown(const char* bytes, int32_t numBytes) {
  if (!IsEnabled() || bytes == nullptr || numBytes <= 0) return;
  // A character of several bytes gives 0 here, so its first byte can't be taken for Return or
  // Backspace.
  const char key = numBytes == 1 ? bytes[0] : 0;
  if (key == B_RETURN) {
    Invoke();
    return;
  }
  // The field types at its end.
  std::string typed = text_;
  if (IsPrintableCharacter(bytes, numBytes)) {
    typed.append(bytes, static_cast<size_t>(numBytes));
  } else if (key == B_BACKSPACE) {
    typed.resize(static_cast<size_t>(PreviousCharacter(text_, static_cast<int32_t>(text_.size()))));
  } else {
    BControl::KeyDown(bytes, numBytes);
    return;
  }
  // An edit that changes nothing ends here, without a modification message.
  if (typed == text_) return;
  Replace(std::move(typed));
  if (modification_) Invoke(modification_.get());
}

void BTextControl::FillState(display::ControlState& state) const {
  BControl::FillState(state);
  state.divider = divider_;
  state.masked = hidden_typing_;
  // A hidden field never hands its text to the display, which shows only how long it is.
  state.text = hidden_typing_ ? std::string(text_.size(), '*') : text_;
}
