#include "session/JobRunner.h"

#include <memory>
#include <utility>

// A job on its way to its worker thread, which owns it from its start.
struct JobRunner::Run {
  JobRunner* runner;
  JobHost* host;
  const NetworkJob* job;
  JobStart start;
  unsigned enabledAtStart = 0;  // JobControls that were enabled when the job started
};

bool JobRunner::Start(const NetworkJob& job, JobStart start, JobHost& host) {
  // One network job at a time, however the command arrived (button, menu, shortcut, script).
  if (job.exclusive && Busy()) {
    host.SayJobStatus("Function locked out");
    return false;
  }
  if (job.exclusive) Lockout = true;
  auto run = std::make_unique<Run>(
      Run{this, &host, &job, std::move(start), host.EnabledJobControls(job.disables)});
  host.SetJobControlsEnabled(job.disables, false);
  ++RunningJobs;
  thread_id worker = spawn_(RunWorker, job.workerName, job.priority, run.get());
  if (worker >= 0) {
    // Closing waits on RunningJobs; the id is kept for those who ask which worker started last.
    workerThread_ = worker;
    if (resume_thread(worker) == B_OK) {
      run.release();  // the worker owns it now
      return true;
    }
  }
  const unsigned giveBack = job.exclusive ? job.disables : run->enabledAtStart;
  --RunningJobs;
  host.SetJobControlsEnabled(giveBack, true);
  if (job.exclusive) Lockout = false;
  host.SayJobStatus("Error:Can't spawn new thread");
  return false;
}

bool JobRunner::QuitAfterJobs() {
  quitWhenJobsEnd_ = true;
  return !JobsRunning();
}

int32_t JobRunner::RunWorker(void* data) {
  std::unique_ptr<Run> run(static_cast<Run*>(data));
  run->runner->RunJob(*run);
  return 0;
}

void JobRunner::RunJob(const Run& run) {
  JobHost& host = *run.host;
  const NetworkJob& job = *run.job;
  if (job.connects) {
    host.LockWindow();
    Connecting = true;
    host.UnlockWindow();
  }
  host.RunJobBody(job, run.start);
  host.LockWindow();
  if (job.exclusive) {
    host.SetJobControlsEnabled(job.disables, true);
  } else if (!Lockout) {
    host.SetJobControlsEnabled(run.enabledAtStart, true);
  }
  if (job.redrawsThreads) host.RedrawThreadsAfterJob();
  if (job.exclusive) Lockout = false;
  if (job.connects) Connecting = false;
  // Counted off under the window's lock, so that of closing (QuitAfterJobs) and this finish
  // exactly one sees the last job gone and asks for the quit.
  const bool quit = --RunningJobs == 0 && quitWhenJobsEnd_.load();
  host.UnlockWindow();
  // Closing waited for the jobs: ask again the way quitting asks, through the application.
  if (quit) host.RequestApplicationQuit();
}
