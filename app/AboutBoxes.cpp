// The About box (answered by the application object) and the Help box (answered by the main
// window). Both offer "Orvik Home", which opens the README that came with Orvik.
#include <string>
#include <vector>

#include "app/AboutText.h"
#include "app/OrvikApp.h"
#include "app/OrvikWin.h"
#include "platform/app/Roster.h"
#include "platform/interface/Alert.h"

namespace {

constexpr int32_t kHomeButton = 0;

// Runs the box modally on the calling thread; a README that cannot be found or a program that
// cannot be started to show it is let go without a word.
void RunInfoBox(const char* title, const char* text, const std::vector<TextSpan>& spans) {
  BAlert* alert = new BAlert(title, text, STR_HOME_BUTTON, STR_ABOUT_BUTTON, nullptr,
                             B_WIDTH_AS_USUAL, B_INFO_ALERT);
  ApplyTextRuns(alert->TextView(), spans);
  if (alert->Go() != kHomeButton) return;
  const std::string home = OrvikHomeDocument();
  if (home.empty()) return;
  const char* args[] = {home.c_str()};
  be_roster->Launch("text/html", 1, args);
}

}  // namespace

void OrvikApp::AboutRequested() {
  RunInfoBox(STR_ABOUT_TITLE, STR_ABOUT, AboutTextRuns(STR_ABOUT));
}

void OrvikWin::Help() { RunInfoBox(STR_HELP_TITLE, STR_HELP, HelpTextRuns(STR_HELP)); }
