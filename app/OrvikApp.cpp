#include "app/OrvikApp.h"

#include "app/OrvikWin.h"

OrvikApp::OrvikApp() : BApplication(kOrvikSignature) {}

void OrvikApp::ReadyToRun() {
  OrvikWin* window = new OrvikWin();
  window->Show();
}
