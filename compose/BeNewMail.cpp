/*
 * Builds the modal e-mail window, fills it from the stored article when it is a reply, and turns
 * its fields into a message for the mail service. The two send buttons arrive as messages that set
 * SendNow, check for empty fields and then call SendMail. The window asks itself to close only
 * after SendMail returned true; otherwise it stays open with its text and its buttons are turned
 * on again.
 */
#include "compose/BeNewMail.h"

#include "app/CommandCodes.h"
#include "app/Globals.h"
#include "app/StatusLines.h"
#include "compose/MailService.h"
#include "compose/MessageID.h"
#include "compose/NewArticle.h"
#include "compose/Reply.h"
#include "compose/Signature.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Button.h"
#include "platform/interface/CheckBox.h"
#include "platform/interface/Font.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
#include "platform/storage/AtomicFile.h"
#include "reader/ArticleFetch.h"
#include "session/ReaderSession.h"
#include "spell/BeSpellcheck.h"

namespace {

constexpr uint32_t kMasd = FourCharCode("Masd");  // Add Signature
constexpr uint32_t kMchk = FourCharCode("Mchk");  // Spell Check
constexpr uint32_t kMpst = FourCharCode("Mpst");  // Send Email Now!
constexpr uint32_t kMque = FourCharCode("Mque");  // Queue Email to send!

// Upper limit for reading the stored article: 64 << 20 is 67108864 bytes.
constexpr size_t kMaxStoredArticle = size_t{64} << 20;

// Looks at the first character only, so a field of blanks does not count as empty.
bool Empty(const BTextControl* field) { return field->Text()[0] == '\0'; }

}  // namespace

// Socket is read once, here. A window opened without a connection keeps "Send Email Now!" off for
// as long as it is open, though mail can still be queued.
BeNewMail::BeNewMail(OrvikWin* window, bool reply)
    : BWindow(BRect(25, 60, 615, 470), "Orvik-Mailer", B_MODAL_WINDOW, 0),
      session_(SessionOf(window)),
      connectedAtOpening_(Socket != -1) {
  const SettingsRecord settings = session_.settings.Get();
  // Never below the first size; the fields on the right widen, the body grows, and the row of
  // buttons keeps to the bottom.
  KeepAtLeastPresentSize();
  constexpr uint32_t kWiden = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP;
  constexpr uint32_t kBottom = B_FOLLOW_LEFT | B_FOLLOW_BOTTOM;
  BView* view = new BView(Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
  view->SetViewColor(200, 200, 200);
  AddChild(view);
  from_ = new BTextControl(BRect(5, 5, 290, 25), "You", "From", settings.FromLine.c_str(), nullptr);
  from_->SetDivider(40);
  // Shown for information only; SendMail takes the sender from the settings and not from this
  // field.
  from_->SetEnabled(false);
  view->AddChild(from_);
  to_ = new BTextControl(BRect(295, 5, 585, 25), "mailto", "To", "", nullptr, kWiden);
  to_->SetDivider(20);
  view->AddChild(to_);
  subject_ = new BTextControl(BRect(5, 30, 585, 50), "subject", "Subject", "", nullptr, kWiden);
  subject_->SetDivider(40);
  view->AddChild(subject_);
  const rgb_color black = {0, 0, 0, 255};
  body_ = new BTextView(BRect(5, 55, 571, 370), "Body", BRect(2, 2, 560, 0), be_fixed_font, &black,
                        B_FOLLOW_ALL, B_WILL_DRAW | B_NAVIGABLE);
  body_->SetStylable(true);
  view->AddChild(new BScrollView("BodyScroll", body_, B_FOLLOW_ALL, 0, false, true));
  view->AddChild(
      new BCheckBox(BRect(5, 380, 110, 400), "EG", "Add Signature", new BMessage(kMasd), kBottom));
  view->AddChild(new BButton(BRect(115, 378, 200, 402), "PButton", "Spell Check",
                             new BMessage(kMchk), kBottom));
  sendNow_ = new BButton(BRect(205, 378, 320, 402), "FButton", "Send Email Now!",
                         new BMessage(kMpst), kBottom);
  view->AddChild(sendNow_);
  queue_ = new BButton(BRect(325, 378, 450, 402), "FButton", "Queue Email to send!",
                       new BMessage(kMque), kBottom);
  view->AddChild(queue_);
  view->AddChild(new BButton(BRect(455, 378, 585, 402), "QButton", "Abort - Close Don't Send.",
                             new BMessage(B_QUIT_REQUESTED), kBottom));
  sendNow_->SetEnabled(connectedAtOpening_);

  std::string article;
  // For a new e-mail the file is not read at all. If a reply's article cannot be read, the window
  // still opens, with the fields blank.
  if (!reply || ReadDataFile(session_.data.Path(kCurrentArticleName), kMaxStoredArticle,
                             &article) != DataFileRead::kRead) {
    return;
  }
  const ReplyValues v = ReadReplyValues(article);
  // The address for replies goes before the author's own; From is used only when the article gave
  // no other.
  to_->SetText((v.replyTo.empty() ? v.from : v.replyTo).c_str());
  // SetText replaces the whole body, so the attribution has to go in before the quoted text is
  // added at its end.
  body_->SetText(Attribution(v.date, v.from, true).c_str());
  const std::string quoted = QuoteForMail(StoredBody(article));
  body_->Insert(body_->TextLength(), quoted.c_str(), static_cast<int32_t>(quoted.size()));
  subject_->SetText(ReplySubject(v.subject).c_str());
}

// Run on each path that leaves the window open after a send button was pressed. It must not turn
// on "Send Email Now!" when there was no connection at opening.
void BeNewMail::EnableSendButtons() {
  queue_->SetEnabled(true);
  sendNow_->SetEnabled(connectedAtOpening_);
}

// Works in three steps: collect the fields, let FormatMailMessage refuse or format them, then
// submit the result. A failure at either of the last two shows an alert and returns false, which
// leaves the window and its text to the caller.
bool BeNewMail::SendMail() {
  // Read anew on each attempt, so settings changed while the window is open count for the next
  // one.
  const SettingsRecord settings = session_.settings.Get();
  MailFields fields;
  fields.to = to_->WholeText();
  fields.subject = subject_->WholeText();
  // A spoiled address is no sender; the mail system then names the local user.
  if (!settings.MungeAddress && !settings.EmailAddress.empty() && !BreaksLine(settings.FromLine)) {
    fields.from = settings.FromLine;
  }
  fields.date = FormatArticleDate(SystemPostingClock().Now().utc);
  SignatureBlock signature;
  if (AddSignature) signature = LoadSignatureBlock(session_.data.Path(kSigfileName));
  // Taken by length and not as a C string, so a NUL in the text reaches the check below instead of
  // silently cutting the body short. Without the signature box ticked, signature.text is empty and
  // adds nothing.
  fields.body = std::string(body_->Text(), static_cast<size_t>(body_->TextLength())) +
                signature.text;
  // A value that cannot go out (a line break, a NUL, a word longer than a header line) is
  // refused before the mail system sees anything.
  std::string refusal;
  const std::string message = FormatMailMessage(fields, &refusal);
  if (!refusal.empty()) {
    (new BAlert("Mail", refusal.c_str(), "Done"))->Go();
    return false;
  }
  // The second argument asks for queueing: "Queue Email to send!" has set SendNow to false, so
  // true is passed.
  const MailResult result = CurrentMailService().Submit(message, !SendNow);
  if (!result.Delivered()) {
    std::string text = "Sorry, the mail system did not take this e-mail.";
    // A mail system that did not start gets its own wording; error text, if there is some, follows
    // on a new line in both cases.
    if (!result.started) text = "Sorry, the mail system could not be started.";
    if (!result.errors.empty()) text += "\n" + result.errors;
    (new BAlert("Mail", text.c_str(), "Done"))->Go();
    return false;
  }
  session_.status.Echo(kStatusInfo, SendNow ? "Mail Sent." : "Mail Queued.");
  return true;
}

void BeNewMail::MessageReceived(BMessage* message) {
  switch (message->what) {
    case kMpst:
    case kMque: {
      SendNow = message->what == kMpst;
      // Both buttons go off before anything else, so a second press cannot send the message twice.
      // Success leaves them off, since the window is about to close.
      sendNow_->SetEnabled(false);
      queue_->SetEnabled(false);
      BView* empty = nullptr;
      // The first empty field in this order gets the focus: with both subject and address missing,
      // the cursor goes to the subject.
      if (Empty(subject_)) {
        empty = subject_;
      } else if (Empty(to_)) {
        empty = to_;
      } else if (body_->TextLength() == 0) {
        empty = body_;
      }
      if (empty != nullptr) {
        empty->MakeFocus(true);
        EnableSendButtons();
        break;
      }
      if (SendMail()) {
        PostMessage(B_QUIT_REQUESTED);
      } else {
        EnableSendButtons();
      }
      break;
    }
    case kMasd:
      // Flips with each click and does not ask the check box. It agrees with the box because both
      // start off and each click sends one message.
      AddSignature = !AddSignature;
      break;
    case kMchk:
      BeSpellcheck::Open(this, body_);
      break;
    default:
      BWindow::MessageReceived(message);
      break;
  }
}
