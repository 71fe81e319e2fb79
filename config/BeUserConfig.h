// The identity dialog: the name and e-mail address that articles and e-mails carry, optionally
// spoiled with ".invalid" against address harvesters, and the organization. Applying it composes
// the From line and writes the settings file.
#pragma once

#include <string>
#include <string_view>

#include "platform/interface/Window.h"

class BCheckBox;
class BTextControl;
class BStringView;
class OrvikWin;
struct ReaderSession;

// The From line for `name` and `address`: "name <address>", or "name <address.invalid>" when
// spoiled. False, with the reason for the user in `*reason`, when it is not accepted: a field
// holds a CR, LF or NUL; the line would be longer than a From line may be (127 characters) and
// so be cut inside the address; or name and address are both empty.
bool ComposeFromLine(std::string_view name, std::string_view address, bool munge,
                     std::string* fromLine, std::string* reason);
// Whether an organization text can be kept (no CR, LF or NUL, at most 127 characters).
bool AcceptOrganization(std::string_view organization, std::string* reason);

class BeUserConfig : public BWindow {
 public:
  BeUserConfig(BRect frame, OrvikWin* window);

  void MessageReceived(BMessage* message) override;

 private:
  void Apply();

  ReaderSession& session_;
  // MungeAddress when the dialog opened; Cancel puts it back.
  bool mungeAtOpening_;
  BTextControl* name_;
  BTextControl* address_;
  BCheckBox* munge_;
  BTextControl* organization_;
  BStringView* problem_;
};
