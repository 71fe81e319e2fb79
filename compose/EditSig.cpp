#include "compose/EditSig.h"

#include "app/CommandCodes.h"
#include "compose/Signature.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Button.h"
#include "platform/interface/Font.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/StringView.h"
#include "platform/interface/TextView.h"
#include "platform/storage/FindDirectory.h"
#include "session/DataDirectory.h"

namespace {

constexpr uint32_t kMsig = FourCharCode("Msig");  // Save and Exit.

// The signature file of the data directory, which is the same for every session.
std::string SigfilePath() { return DataDirectory(OrvikDataDirectory()).Path(kSigfileName); }

}  // namespace

EditSig::EditSig()
    : BWindow(BRect(25, 60, 615, 228), "Orvik-editsig", B_MODAL_WINDOW, B_NOT_RESIZABLE) {
  BView* view = new BView(Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
  view->SetViewColor(200, 200, 200);
  AddChild(view);
  BStringView* delimiter = new BStringView(BRect(10, 5, 200, 20), "Signature Delimter", "--");
  delimiter->SetHighColor(20, 20, 150);
  view->AddChild(delimiter);
  const rgb_color black = {0, 0, 0, 255};
  text_ = new BTextView(BRect(10, 24, 566, 128), "Body", BRect(2, 2, 552, 0), be_fixed_font,
                        &black, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
  text_->SetStylable(true);
  text_->SetMaxBytes(static_cast<int32_t>(kSignatureMaxBytes));
  view->AddChild(new BScrollView("SigScroll", text_, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true));
  std::string contents;
  if (ReadSignatureFile(SigfilePath(), &contents)) {
    text_->SetText(CutSignature(contents).c_str());
  }
  view->AddChild(new BButton(BRect(10, 138, 200, 162), "NButton", "Save and Exit.",
                             new BMessage(kMsig)));
  view->AddChild(new BButton(BRect(380, 138, 580, 162), "QButton", "Abort - Close Don't Save.",
                             new BMessage(B_QUIT_REQUESTED)));
}

bool EditSig::SaveSig(std::string* err) {
  return SaveSignatureFile(SigfilePath(), text_->Text(), err);
}

void EditSig::MessageReceived(BMessage* message) {
  if (message->what != kMsig) {
    BWindow::MessageReceived(message);
    return;
  }
  std::string err;
  if (!SaveSig(&err)) {
    const std::string text = "Sorry, the signature could not be saved: " + err;
    (new BAlert("Signature", text.c_str(), "Done"))->Go();
    return;
  }
  PostMessage(B_QUIT_REQUESTED);
}
