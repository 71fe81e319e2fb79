// The main window's command dispatcher.
#include "app/CommandCodes.h"
#include "app/Nstat.h"
#include "app/OrvikWin.h"

void OrvikWin::MessageReceived(BMessage* message) {
  switch (message->what) {
    case kMxxx:
      StatusPanel->NSStat(2, "Function locked out");
      break;
    default:
      BWindow::MessageReceived(message);
      break;
  }
}
