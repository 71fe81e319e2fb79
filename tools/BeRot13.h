// The ROT13 tool: a window with its own text area, whose text the user pastes in from the
// clipboard, turns with ROT13 and copies back. It never touches another window's text.
#pragma once

#include "platform/interface/Window.h"

class BTextView;

inline constexpr char kRot13Title[] = "Orvik-ROT13 Tool";

class BeRot13 : public BWindow {
 public:
  BeRot13();

  void MessageReceived(BMessage* message) override;

 private:
  // ROT13 over the whole text; the text's styles are not kept.
  void ApplyRot13();

  BTextView* body_;
};
