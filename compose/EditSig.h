// The signature editor: the text of the Sigfile, with the "--" line shown above it (the line
// itself is added only when the signature is used).
#pragma once

#include <string>

#include "platform/interface/Window.h"

class BTextView;

class EditSig : public BWindow {
 public:
  EditSig();

  void MessageReceived(BMessage* message) override;
  // Writes the text to the Sigfile (nothing when it is empty); false when it could not be
  // written, with the reason in `*err` (when err is not null).
  bool SaveSig(std::string* err = nullptr);

 private:
  BTextView* text_;
};
