// A labelled one-line text field. Typing changes its text (and sends the modification message, if
// any); Enter sends its message.
#pragma once

#include <memory>
#include <string>

#include "platform/interface/Control.h"

class BTextControl : public BControl {
 public:
  BTextControl(BRect frame, const char* name, const char* label, const char* text,
               BMessage* message, uint32_t resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
               uint32_t flags = B_WILL_DRAW | B_NAVIGABLE);

  void SetText(const char* text);
  const char* Text() const { return text_.c_str(); }
  // The text whole: a NUL byte typed into the field stays in it, where Text() would end.
  const std::string& WholeText() const { return text_; }
  void SetDivider(float position);
  float Divider() const { return divider_; }
  void SetModificationMessage(BMessage* message) { modification_.reset(message); }
  BMessage* ModificationMessage() const { return modification_.get(); }
  // Shows typing as bullets (for passwords); the text itself is kept as typed.
  void HideTyping(bool hide);
  bool IsTypingHidden() const { return hidden_typing_; }
  // The most bytes the field accepts; longer text is cut.
  void SetMaxBytes(int32_t maxBytes);

  void HandleInput(const display::InputEvent& event) override;
  // Typing adds the character at the end of the text and Backspace takes the last one away
  // (each sending the modification message); Return sends the message. Other keys go to the
  // parent.
  void KeyDown(const char* bytes, int32_t numBytes) override;

 private:
  void Replace(std::string text);

 protected:
  display::ControlKind Kind() const override { return display::ControlKind::kTextControl; }
  void FillState(display::ControlState& state) const override;

 private:
  std::string text_;
  float divider_ = 0;
  std::unique_ptr<BMessage> modification_;
  bool hidden_typing_ = false;
  int32_t maxBytes_ = -1;
};
