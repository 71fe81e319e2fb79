/*
 * Builds a modal window with a text field and three buttons, and turns their messages into
 * searches of the article list. Field and buttons report through MessageReceived, which either
 * asks the window to quit or calls MGSearch; that reads the field afresh and hands the text to the
 * main view. The view is held by reference from construction on, so it must outlive this window.
 */
#include "tools/BeMainFind.h"

#include <string>

#include "platform/app/AppDefs.h"
#include "platform/interface/Button.h"
#include "platform/interface/StringView.h"
#include "platform/interface/TextControl.h"
#include "session/MainView.h"
#include "session/ReaderSession.h"
#include "tools/FindInGroup.h"

namespace {

constexpr uint32_t kMcan = FourCharCode("Mcan");  // Exit Find
constexpr uint32_t kMfng = FourCharCode("Mfng");  // Find
constexpr uint32_t kMfnx = FourCharCode("Mfnx");  // Find Next

}  // namespace

BeMainFind::BeMainFind(BRect frame, OrvikWin* window)
    : BWindow(frame, kFindTitle, B_MODAL_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
      view_(*SessionOf(window).view) {
  const float width = Bounds().Width(), height = Bounds().Height();
  BView* view = new BView(Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
  view->SetViewColor(190, 190, 190);
  AddChild(view);

  BStringView* heading = new BStringView(BRect(10, 2, width - 10, 16), "find", "Find in group.");
  heading->SetFont(be_fixed_font);
  heading->SetHighColor(0, 0, 180);
  view->AddChild(heading);
  // Carries the same message as the Find button, so invoking the field also searches from the
  // first row.
  find_ = new BTextControl(BRect(10, 20, width - 10, 38), "Find", "Find", "", new BMessage(kMfng));
  find_->SetDivider(30);
  find_->SetMaxBytes(static_cast<int32_t>(kFindPatternMax));
  view->AddChild(find_);

  // Find and Find Next hang from the right edge: at width 300 they span 130-200 and 210-290. Below
  // width 260, Find would overlap Exit Find, which ends at 90.
  const float top = height - 32, bottom = height - 8;
  view->AddChild(
      new BButton(BRect(10, top, 90, bottom), "CButton", "Exit Find", new BMessage(kMcan)));
  view->AddChild(new BButton(BRect(width - 170, top, width - 100, bottom), "AButton", "Find",
                             new BMessage(kMfng)));
  view->AddChild(new BButton(BRect(width - 90, top, width - 10, bottom), "BButton", "Find Next",
                             new BMessage(kMfnx)));
}

void BeMainFind::MessageReceived(BMessage* message) {
  switch (message->what) {
    case kMcan:
      // Posted rather than quitting here, so this handler returns before the window closes.
      PostMessage(B_QUIT_REQUESTED);
      break;
    case kMfng:
      MGSearch(0);
      break;
    case kMfnx:
      MGSearch(1);
      break;
    default:
      BWindow::MessageReceived(message);
      break;
  }
}

void BeMainFind::MGSearch(int next) {
  // The cut counts bytes, not characters: a 300-byte text loses its last byte.
  const std::string pattern = std::string(find_->Text()).substr(0, kFindPatternMax);
  view_.SelectThreadBySubject(pattern, next != 0);
}
