// The general options dialog: counting thread articles, the first view, saving sent articles,
// deleting decoded binaries at exit, and what the first fetch of a new group takes.
#pragma once

#include "platform/interface/Window.h"

class BCheckBox;
class BRadioButton;
class OrvikWin;
struct ReaderSession;

class BeReopConfig : public BWindow {
 public:
  BeReopConfig(BRect frame, OrvikWin* window);

  void MessageReceived(BMessage* message) override;

 private:
  ReaderSession& session_;
  BCheckBox* noCount_;
  BCheckBox* viewAll_;
  BCheckBox* dontSave_;
  BCheckBox* deleteDecoded_;
  BRadioButton* ask_;
  BRadioButton* last500_;
  BRadioButton* all_;
  int choice_;  // 1 ask, 2 the last 500, 3 all
};
