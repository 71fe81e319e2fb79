/*
 * Shows a fixed please-wait text and does nothing else: it handles no message and starts no work,
 * so whoever opens the window has to close it.
 */
#include "compose/ModalWait.h"

#include "platform/interface/Font.h"
#include "platform/interface/StringView.h"

ModalWait::ModalWait()
    : BWindow(BRect(170, 180, 470, 280), "Orvik-wait", B_MODAL_WINDOW, B_NOT_RESIZABLE) {
  BView* view = new BView(Bounds(), "mwview", B_FOLLOW_ALL, B_WILL_DRAW);
  view->SetViewColor(200, 200, 200);
  // The window owns the view from here on, and the view its two strings.
  AddChild(view);
  BStringView* heading = new BStringView(BRect(10, 15, 290, 35), "Modalwait View", "Binary Enoding.");
  // The toolkit has no bold fixed-width face; the bold one at 13 points stands in.
  BFont bold(be_bold_font);
  bold.SetSize(13);
  heading->SetFont(&bold);
  heading->SetHighColor(220, 0, 0);
  view->AddChild(heading);
  BStringView* text = new BStringView(BRect(10, 50, 290, 70), "Modalwait View1",
                                      "Please Wait... Binary Encode And Transmit In Progress.");
  text->SetHighColor(0, 0, 190);
  view->AddChild(text);
}
