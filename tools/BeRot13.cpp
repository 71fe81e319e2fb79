/*
 * Lays out a modal text window and carries text between body_, the clipboard and Rot13. Everything
 * is driven by button messages: Paste inserts into body_, Apply rewrites it in place, and Copy
 * puts its whole text on the clipboard. Each use of the clipboard sits between Lock and Unlock,
 * and if the lock fails, both the clipboard and the text stay as they were.
 */
#include "tools/BeRot13.h"

#include "app/CommandCodes.h"
#include "platform/app/AppDefs.h"
#include "platform/app/Clipboard.h"
#include "platform/interface/Button.h"
#include "platform/interface/Font.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/TextView.h"
#include "tools/Rot13.h"

namespace {

constexpr uint32_t kMcut = FourCharCode("Mcut");  // Copy
constexpr uint32_t kMpst = FourCharCode("Mpst");  // Paste
// "Apply ROT13" sends the code the main window opens this tool with; it is handled here, by the
// tool, and so never opens another one.
constexpr uint32_t kApply = kMr13;

constexpr float kWidth = 590;
constexpr float kHeight = 340;
constexpr float kScrollBar = 14;

}  // namespace

BeRot13::BeRot13()
    : BWindow(BRect(100, 100, 100 + kWidth, 100 + kHeight), kRot13Title, B_MODAL_WINDOW,
              B_NOT_RESIZABLE | B_NOT_ZOOMABLE) {
  BView* view = new BView(Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
  view->SetViewColor(200, 200, 200);
  AddChild(view);

  // The right and bottom edges stop 14 units short to leave room for the scroll bars: the text
  // ends at 570 by 282, the bars at about 584 by 296, and the buttons start at 306.
  const BRect textFrame(6, 6, kWidth - 6 - kScrollBar, kHeight - 44 - kScrollBar);
  BFont fixed(be_fixed_font);
  const rgb_color black = {0, 0, 0, 255};
  body_ = new BTextView(textFrame, "Body", BRect(2, 2, textFrame.Width() - 2, 0), &fixed, &black,
                        B_FOLLOW_ALL, B_WILL_DRAW | B_NAVIGABLE);
  body_->SetStylable(true);
  body_->MakeEditable(true);
  view->AddChild(new BScrollView("scroll_body", body_, B_FOLLOW_ALL, 0, true, true));

  const float top = kHeight - 34, bottom = kHeight - 10;
  view->AddChild(new BButton(BRect(10, top, 90, bottom), "PButton", "Copy", new BMessage(kMcut)));
  view->AddChild(new BButton(BRect(100, top, 180, bottom), "FButton", "Paste", new BMessage(kMpst)));
  view->AddChild(
      new BButton(BRect(190, top, 300, bottom), "RButton", "Apply ROT13", new BMessage(kApply)));
  view->AddChild(new BButton(BRect(kWidth - 150, top, kWidth - 10, bottom), "QButton",
                             "Quit ROT13 Tool.", new BMessage(B_QUIT_REQUESTED)));
}

void BeRot13::MessageReceived(BMessage* message) {
  switch (message->what) {
    case kMcut:
      // The selection stays after the copy, so a Paste straight afterwards replaces the whole
      // text.
      body_->SelectAll();
      if (be_clipboard->Lock()) {
        be_clipboard->Clear();
        be_clipboard->SetText(body_->Text());
        be_clipboard->Commit();
        be_clipboard->Unlock();
      }
      break;
    case kMpst: {
      std::string text;
      if (be_clipboard->Lock()) {
        // Copied into a local string so that the clipboard is unlocked before the text view is
        // edited.
        text = be_clipboard->Text();
        be_clipboard->Unlock();
      }
      // Also reached when the lock failed; leaving here keeps the selected text from being deleted
      // with nothing to replace it.
      if (text.empty()) break;
      int32_t start = 0, finish = 0;
      body_->GetSelection(&start, &finish);
      // With 3 to 8 selected, five bytes go and the new text lands at 3; with no selection it goes
      // in at the caret.
      if (finish > start) body_->Delete(start, finish);
      body_->Insert(start, text.data(), static_cast<int32_t>(text.size()));
      break;
    }
    case kApply:
      ApplyRot13();
      break;
    default:
      BWindow::MessageReceived(message);
      break;
  }
}

void BeRot13::ApplyRot13() {
  if (body_->TextLength() == 0) return;
  // The result is a separate string, so SetText does not read from the buffer it is replacing.
  std::string turned = Rot13(std::string_view(body_->Text(), body_->TextLength()));
  body_->SetText(turned.data(), static_cast<int32_t>(turned.size()));
}
