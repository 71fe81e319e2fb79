#include "app/Workers.h"

#include <optional>

#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "app/StatusLines.h"
#include "platform/app/AppDefs.h"
#include "platform/app/Application.h"
#include "groups/SubscribedGroups.h"
#include "platform/interface/Button.h"
#include "platform/interface/CheckBox.h"
#include "platform/interface/Control.h"

namespace {

// A job on its way to its worker thread.
struct JobRun {
  OrvikWin* window;
  const NetworkJob* job;
  JobStart start;
  unsigned enabledAtStart = 0;  // JobControls that were enabled when the job started
};

// The main window's control for one JobControls flag (null when the window has none).
BControl* JobControl(OrvikWin* window, unsigned flag) {
  switch (flag) {
    case kUnreadCheckControl: return window->UnreadCheck;
    case kUpdateGroupControl: return window->UpdateGroupButton;
    case kUpdateAllControl: return window->UpdateAllButton;
    case kNewArticleControl: return window->NewArticleButton;
    default: return nullptr;
  }
}
constexpr unsigned kJobControlFlags[] = {kUnreadCheckControl, kUpdateGroupControl,
                                         kUpdateAllControl, kNewArticleControl};

// Those of `controls` that are enabled now.
unsigned EnabledControls(OrvikWin* window, unsigned controls) {
  unsigned enabled = 0;
  for (unsigned flag : kJobControlFlags) {
    BControl* control = JobControl(window, flag);
    if ((controls & flag) && control != nullptr && control->IsEnabled()) enabled |= flag;
  }
  return enabled;
}

void SetJobControlsEnabled(OrvikWin* window, unsigned controls, bool enabled) {
  for (unsigned flag : kJobControlFlags) {
    if (controls & flag) SetEnabledIfPresent(JobControl(window, flag), enabled);
  }
}

// The worker entry of every network job: the body, then the finish under the window's lock.
int32_t RunJob(void* data) {
  std::unique_ptr<JobRun> run(static_cast<JobRun*>(data));
  OrvikWin* window = run->window;
  const NetworkJob& job = *run->job;
  if (job.connects) {
    window->Lock();
    window->Session().jobs.Connecting = true;
    window->Unlock();
  }
  job.body(window, run->start);
  window->Lock();
  if (job.exclusive) {
    SetJobControlsEnabled(window, job.disables, true);
  } else if (!window->Session().jobs.Lockout) {
    SetJobControlsEnabled(window, run->enabledAtStart, true);
  }
  if (job.redrawsThreads) {
    window->ReleaseThreadList();
    window->ThreadViewWin();
  }
  if (job.exclusive) window->Session().jobs.Lockout = false;
  if (job.connects) window->Session().jobs.Connecting = false;
  window->Unlock();
  // Closing waited for the jobs: ask again the way quitting asks, through the application.
  if (--window->Session().jobs.RunningJobs == 0 && window->Session().jobs.QuitWhenJobsEnd)
    be_app->PostMessage(B_QUIT_REQUESTED);
  return 0;
}

}  // namespace

void SetEnabledIfPresent(BControl* control, bool enabled) {
  if (control != nullptr) control->SetEnabled(enabled);
}

bool OrvikWin::StartJob(const NetworkJob& job, int kind) {
  // One network job at a time, however the command arrived (button, menu, shortcut, script).
  if (job.exclusive && (Session().jobs.Lockout || Session().jobs.RunningJobs.load() > 0)) {
    StatusPanel->NSStat(kStatusInfo, "Function locked out");
    return false;
  }
  if (job.exclusive) Session().jobs.Lockout = true;
  auto* run = new JobRun{this, &job, {CurrentGroupName(), CurrentGroupFileName(), kind},
                         EnabledControls(this, job.disables)};
  SetJobControlsEnabled(this, job.disables, false);
  ++Session().jobs.RunningJobs;
  thread_id worker = spawn_thread(RunJob, job.workerName, job.priority, run);
  if (worker >= 0) {
    // The last worker started, as the session records it (closing waits on RunningJobs).
    Session().jobs.WorkerThread = worker;
    if (resume_thread(worker) == B_OK) return true;
  }
  const unsigned giveBack = job.exclusive ? job.disables : run->enabledAtStart;
  delete run;
  --Session().jobs.RunningJobs;
  SetJobControlsEnabled(this, giveBack, true);
  if (job.exclusive) Session().jobs.Lockout = false;
  StatusPanel->NSStat(kStatusInfo, "Error:Can't spawn new thread");
  return false;
}

void newthread1(OrvikWin* window, const JobStart&) {
  window->AquireServer();
  window->PurgeNewsFiles();
  window->PurgeKillFiles();
}

void newthread(OrvikWin* window, const JobStart& start) {
  window->FetchGroup(start.group, start.groupFile);
}

void newthread3(OrvikWin* window, const JobStart& start) {
  window->GroupViewEnabled = false;
  if (std::optional<SubscribedGroups> subscribed =
          SubscribedGroups::Load(OrvikWin::DataDirectory())) {
    for (const SubscribedEntry& entry : subscribed->Entries()) {
      // An entry that names no group file cannot be fetched into one.
      if (entry.fileName.empty()) continue;
      // The group being fetched is the current one, which a reconnection selects again.
      window->SetCurrentGroup(entry.groupName, entry.fileName);
      window->FetchGroup(entry.groupName, entry.fileName);
    }
  }
  window->Lock();
  window->GroupViewEnabled = true;
  window->SetCurrentGroup(start.group, start.groupFile);
  window->Unlock();
}
