// The main window as the job runner's host (session/JobRunner.h): its lock, the controls a job
// disables, the thread list, the status panel and the application's quit.
#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "app/StatusLines.h"
#include "app/Workers.h"
#include "platform/app/AppDefs.h"
#include "platform/app/Application.h"
#include "platform/interface/Button.h"
#include "platform/interface/CheckBox.h"
#include "platform/interface/Control.h"

namespace {

constexpr unsigned kJobControlFlags[] = {kUnreadCheckControl, kUpdateGroupControl,
                                         kUpdateAllControl, kNewArticleControl};

// The main window's control for one JobControls flag (null when the window has none).
BControl* JobControl(OrvikWin* window, unsigned flag) {
  switch (flag) {
    case kUnreadCheckControl:
      return window->UnreadCheck;
    case kUpdateGroupControl:
      return window->UpdateGroupButton;
    case kUpdateAllControl:
      return window->UpdateAllButton;
    case kNewArticleControl:
      return window->NewArticleButton;
    default:
      return nullptr;
  }
}

}  // namespace

void OrvikWin::LockWindow() { Lock(); }

void OrvikWin::UnlockWindow() { Unlock(); }

unsigned OrvikWin::EnabledJobControls(unsigned controls) {
  unsigned enabled = 0;
  for (unsigned flag : kJobControlFlags) {
    BControl* control = JobControl(this, flag);
    if ((controls & flag) && control != nullptr && control->IsEnabled()) enabled |= flag;
  }
  return enabled;
}

void OrvikWin::SetJobControlsEnabled(unsigned controls, bool enabled) {
  for (unsigned flag : kJobControlFlags) {
    if (controls & flag) SetEnabledIfPresent(JobControl(this, flag), enabled);
  }
}

void OrvikWin::RedrawThreadsAfterJob() {
  ReleaseThreadList();
  ThreadViewWin();
}

void OrvikWin::RunJobBody(const NetworkJob& job, const JobStart& start) { job.body(this, start); }

void OrvikWin::SayJobStatus(const char* text) { StatusPanel->NSStat(kStatusInfo, text); }

void OrvikWin::RequestApplicationQuit() { be_app->PostMessage(B_QUIT_REQUESTED); }
