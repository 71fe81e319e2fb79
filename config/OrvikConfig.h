// The server dialog: the news server's name and, for servers that want it, the AUTHINFO user name
// and password. Applying it stores them in the main window's settings and writes the settings
// file, which also retries the connection when there is none.
#pragma once

#include <string>

#include "platform/interface/Window.h"

class BCheckBox;
class BTextControl;
class OrvikWin;
struct ReaderSession;

class OrvikConfig : public BWindow {
 public:
  OrvikConfig(BRect frame, OrvikWin* window);

  void MessageReceived(BMessage* message) override;

 private:
  void ShowAuthFields(bool enabled);
  void Apply();

  ReaderSession& session_;
  // Shown in the password field instead of a stored password; typing replaces it.
  std::string placeholder_;
  // AuthNeeded as it was when the dialog opened; Cancel puts it back.
  bool authAtOpening_;
  BTextControl* server_;
  BCheckBox* auth_;
  BTextControl* userName_;
  BTextControl* password_;
};
