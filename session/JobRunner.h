// The session's job runner: it starts the main window's jobs on worker threads, keeps network
// jobs one at a time (the lockout), counts the jobs that run, and lets closing wait for them.
// Each job is stated once as a NetworkJob (the table is app/Workers.h); what the runner needs of
// the window (its lock, its controls, the thread list, the status panel) goes through JobHost, so
// that the runner works, and is tested, without a window.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/kernel/OS.h"

class OrvikWin;

// The main window's controls a job may disable, as flags.
enum JobControls : unsigned {
  kUpdateGroupControl = 1 << 0,
  kUpdateAllControl = 1 << 1,
  kNewArticleControl = 1 << 2,
  kUnreadCheckControl = 1 << 3,
};

// What a job is given when it starts: the current group as it was then, as values, so that the
// job never reads the members that the window's thread rewrites while it runs, and what the
// command asked for when one job serves several commands (the kind of a rebuild, 0 to 2).
struct JobStart {
  std::string group;
  std::string groupFile;
  int kind = 0;
};

struct NetworkJob {
  const char* workerName;
  int32_t priority;
  unsigned disables;            // JobControls
  bool connects = false;        // Connecting is set while it runs (the start-up job)
  bool redrawsThreads = false;  // the finish draws the thread list again
  // The job itself, run on the worker thread without the window's lock.
  void (*body)(OrvikWin* window, const JobStart& start) = nullptr;
  // Whether it is a network job: refused while another job runs, Lockout set until it ends.
  // A job that is not (building the groups control window) gives its controls back as they
  // were when it started, and leaves them to a network job that runs when it ends.
  bool exclusive = true;
};

// What the runner needs of the window that starts the jobs.
class JobHost {
 public:
  virtual ~JobHost() = default;
  // Takes and gives back the window's lock, under which the controls and the thread list change.
  virtual void LockWindow() = 0;
  virtual void UnlockWindow() = 0;
  // Those of `controls` (JobControls) that are enabled now. Window locked.
  virtual unsigned EnabledJobControls(unsigned controls) = 0;
  // Enables or disables each of `controls` (JobControls) the window has. Window locked.
  virtual void SetJobControlsEnabled(unsigned controls, bool enabled) = 0;
  // Draws the thread list again after a job changed the group file. Window locked.
  virtual void RedrawThreadsAfterJob() = 0;
  // Runs the job's own work (its body); on the worker thread, without the window's lock.
  virtual void RunJobBody(const NetworkJob& job, const JobStart& start) = 0;
  // Says `text` as an information line on the status panel.
  virtual void SayJobStatus(const char* text) = 0;
  // Asks the application to quit: closing waited for the jobs and the last one has ended.
  virtual void RequestApplicationQuit() = 0;
};

class JobRunner {
 public:
  // How a worker thread is made: spawn_thread, or a test's stand-in that fails.
  using ThreadSpawner = thread_id (*)(thread_func func, const char* name, int32_t priority,
                                      void* data);
  explicit JobRunner(ThreadSpawner spawn = spawn_thread) : spawn_(spawn) {}
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;

  // Starts `job` on a worker thread of its own, handing it `start`, with the job's controls
  // disabled; `job` must outlive the run (the job table's rows are constants). A network job
  // sets Lockout, and is refused ("Function locked out") while any job runs. When no thread can
  // be started the controls come back, Lockout is cleared and the status line says so. False when
  // the job was not started. Call with the host's window locked.
  //
  // The job's finish, under the window's lock: its controls come back (a job that is not a
  // network job gives back those that were enabled when it started, and none while Lockout is
  // set), the thread list is drawn again when the job says so, Lockout and Connecting are
  // cleared and the job is no longer counted. When closing waits for the jobs, the end of the
  // last one then asks the host for the application's quit.
  bool Start(const NetworkJob& job, JobStart start, JobHost& host);

  // Whether a network job would be refused now: the lockout is held or a job runs.
  bool Busy() const { return Lockout.load() || RunningJobs.load() > 0; }
  // Whether the lockout is held: a network job, or the window's thread (LockoutHold), has the
  // connection.
  bool LockedOut() const { return Lockout.load(); }
  // Whether any job, network job or not, runs.
  bool JobsRunning() const { return RunningJobs.load() > 0; }
  // The last worker thread started; -1 before the first.
  thread_id LastWorker() const { return workerThread_.load(); }

  // Lets closing wait for the jobs: from now on the end of the last job asks for the quit. True
  // when no job runs now, so that the caller asks itself. Call with the window locked, so that
  // exactly one of the caller and the last job's finish asks.
  bool QuitAfterJobs();
  // Whether closing waits for the jobs (QuitAfterJobs was called).
  bool QuittingAfterJobs() const { return quitWhenJobsEnd_.load(); }

  // Holds the lockout on the window's thread for as long as it lives, so that no network job
  // starts meanwhile (the reader fetching its first article while it is made).
  class LockoutHold {
   public:
    explicit LockoutHold(JobRunner& runner) : runner_(runner) { runner_.Lockout = true; }
    ~LockoutHold() { runner_.Lockout = false; }
    LockoutHold(const LockoutHold&) = delete;
    LockoutHold& operator=(const LockoutHold&) = delete;

   private:
    JobRunner& runner_;
  };

  // The state the session's windows read (the groups control window, the settings window, the
  // rebuild): a network job holds the connection; how many jobs run; the start-up job is
  // connecting.
  std::atomic<bool> Lockout{false};
  std::atomic<int> RunningJobs{0};
  std::atomic<bool> Connecting{false};

 private:
  struct Run;
  // The worker entry of every job: the body, then the finish.
  static int32_t RunWorker(void* data);
  void RunJob(const Run& run);

  const ThreadSpawner spawn_;
  std::atomic<bool> quitWhenJobsEnd_{false};
  std::atomic<thread_id> workerThread_{-1};
};
