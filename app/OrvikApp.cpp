/*
 * Prepares memory allocation, then opens the main window.
 */
#include "app/OrvikApp.h"

#include "app/OrvikWin.h"
#include "threads/LargeAllocation.h"

OrvikApp::OrvikApp() : BApplication(kOrvikSignature) { KeepLargeBlocksOutOfTheHeap(); }

void OrvikApp::ReadyToRun() {
  OrvikWin* window = new OrvikWin();
  // Starts the loop that handles the queued kMget.
  window->Show();
}
