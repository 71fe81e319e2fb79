// The e-mail window: an answer by mail to the article on display, quoting it, or a new e-mail.
// The message goes to the mail system (sendmail) at once or into its queue; the window closes
// only when the mail system took it.
#pragma once

#include <string>

#include "platform/interface/Window.h"

class BButton;
class BTextControl;
class BTextView;
class OrvikWin;
struct ReaderSession;

class BeNewMail : public BWindow {
 public:
  // `reply` fills the window from the Currentarticle file.
  BeNewMail(OrvikWin* window, bool reply);

  void MessageReceived(BMessage* message) override;

  // Builds the message and hands it to the mail system; true when it took it ("Mail Sent." or
  // "Mail Queued." on the status panel); otherwise an alert has shown why.
  bool SendMail();

  bool SendNow = true;
  bool AddSignature = false;

 private:
  void EnableSendButtons();

  ReaderSession& session_;
  bool connectedAtOpening_;
  BTextControl* from_;
  BTextControl* to_;
  BTextControl* subject_;
  BTextView* body_;
  BButton* sendNow_;
  BButton* queue_;
};
