// The job runner without a window: a fake host stands for the main window, and each job's body
// waits at a gate until the test lets it end, so that the test decides what runs at once.
#include "session/JobRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Gate.h"

namespace {

constexpr unsigned kAllControls =
    kUpdateGroupControl | kUpdateAllControl | kNewArticleControl | kUnreadCheckControl;

constexpr NetworkJob kFetchJob{
    .workerName = "fetch",
    .priority = B_NORMAL_PRIORITY,
    .disables = kUpdateGroupControl | kUpdateAllControl | kNewArticleControl,
    .redrawsThreads = true,
};
constexpr NetworkJob kOtherFetchJob{
    .workerName = "other fetch",
    .priority = B_NORMAL_PRIORITY,
    .disables = kUnreadCheckControl,
};
constexpr NetworkJob kConnectJob{
    .workerName = "connect",
    .priority = B_NORMAL_PRIORITY,
    .disables = kUpdateGroupControl | kUpdateAllControl,
    .connects = true,
};
constexpr NetworkJob kListJob{
    .workerName = "list",
    .priority = B_NORMAL_PRIORITY,
    .disables = kUpdateGroupControl | kUpdateAllControl | kNewArticleControl,
    .exclusive = false,
};

thread_id NoThreads(thread_func, const char*, int32_t, void*) { return B_NO_MORE_THREADS; }

// What a body saw when it ran.
struct BodyRun {
  std::string workerName;
  std::string group;
  std::string groupFile;
  int kind;
  bool connecting;
};

// The main window as the runner sees it: a lock, four controls as flags, a count of thread list
// redraws, the status lines and the quit requests. Every call is recorded under one mutex and
// wakes WaitUntil.
class FakeHost : public JobHost {
 public:
  FakeHost(const JobRunner& runner, unsigned enabled) : runner_(runner), enabled_(enabled) {}

  void LockWindow() override { window_.lock(); }
  void UnlockWindow() override {
    window_.unlock();
    Changed([] {});
  }
  unsigned EnabledJobControls(unsigned controls) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return enabled_ & controls;
  }
  void SetJobControlsEnabled(unsigned controls, bool enabled) override {
    Changed([&] { enabled_ = enabled ? enabled_ | controls : enabled_ & ~controls; });
  }
  void RedrawThreadsAfterJob() override {
    Changed([&] { ++redraws_; });
  }
  void RunJobBody(const NetworkJob& job, const JobStart& start) override {
    Changed([&] {
      bodies_.push_back(
          {job.workerName, start.group, start.groupFile, start.kind, runner_.Connecting.load()});
    });
    ASSERT_TRUE(GateOf(job).Wait()) << job.workerName << " was never let end";
  }
  void SayJobStatus(const char* text) override {
    Changed([&] { lines_.push_back(text); });
  }
  void RequestApplicationQuit() override {
    Changed([&] { ++quits_; });
  }

  // Lets every run of `job` end its body.
  void Release(const NetworkJob& job) { GateOf(job).Open(); }
  // Waits until `done` holds, checked after each call of the host; false after 10 seconds.
  bool WaitUntil(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), done);
  }
  // Starts `job` with the window locked, as the window's thread does.
  bool Start(JobRunner& runner, const NetworkJob& job, JobStart start = {}) {
    LockWindow();
    bool started = runner.Start(job, std::move(start), *this);
    UnlockWindow();
    return started;
  }

  unsigned Enabled() {
    std::lock_guard<std::mutex> lock(mutex_);
    return enabled_;
  }
  int Redraws() {
    std::lock_guard<std::mutex> lock(mutex_);
    return redraws_;
  }
  int Quits() {
    std::lock_guard<std::mutex> lock(mutex_);
    return quits_;
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  std::vector<BodyRun> Bodies() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bodies_;
  }

 private:
  void Changed(const std::function<void()>& change) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      change();
    }
    changed_.notify_all();
  }
  Gate& GateOf(const NetworkJob& job) {
    std::lock_guard<std::mutex> lock(mutex_);
    return gates_[&job];
  }

  const JobRunner& runner_;
  std::mutex window_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<const NetworkJob*, Gate> gates_;
  unsigned enabled_;
  int redraws_ = 0;
  int quits_ = 0;
  std::vector<std::string> lines_;
  std::vector<BodyRun> bodies_;
};

// Waits for the worker to return, once the test has seen its finish, so that nothing it still
// does after the window's lock goes unseen.
void Join(thread_id worker) {
  status_t exitValue = B_ERROR;
  ASSERT_EQ(wait_for_thread(worker, &exitValue), B_OK);
  EXPECT_EQ(exitValue, 0);
}

// What holds the connection while a network job is asked to start.
enum class Holder { kNetworkJob, kOtherJob, kWindowHold };

TEST(JobRunnerTest, NetworkJobIsRefusedWhileAnotherHoldsTheConnection) {
  struct Case {
    const char* name;
    Holder holder;
  };
  const Case cases[] = {
      {"a network job runs", Holder::kNetworkJob},
      {"a job that is not a network job runs", Holder::kOtherJob},
      {"the window's thread holds the lockout", Holder::kWindowHold},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobRunner runner;
    FakeHost host(runner, kAllControls);
    std::optional<JobRunner::LockoutHold> hold;
    const NetworkJob* holding = nullptr;
    if (c.holder == Holder::kWindowHold) {
      hold.emplace(runner);
    } else {
      holding = c.holder == Holder::kNetworkJob ? &kFetchJob : &kListJob;
      ASSERT_TRUE(host.Start(runner, *holding));
    }
    const thread_id holdingWorker = runner.LastWorker();
    const unsigned enabledWhileHeld = host.Enabled();

    EXPECT_FALSE(host.Start(runner, kOtherFetchJob));
    EXPECT_FALSE(host.Start(runner, kConnectJob));
    EXPECT_EQ(host.Lines(), std::vector<std::string>(2, "Function locked out"));
    EXPECT_EQ(host.Enabled(), enabledWhileHeld) << "a refused job disables nothing";
    EXPECT_EQ(runner.LastWorker(), holdingWorker);

    if (holding != nullptr) {
      host.Release(*holding);
      ASSERT_TRUE(host.WaitUntil([&] { return !runner.JobsRunning(); }));
      Join(holdingWorker);
    }
    hold.reset();
    EXPECT_FALSE(runner.Busy());
    ASSERT_TRUE(host.Start(runner, kOtherFetchJob)) << "the lockout ended with the holder";
    host.Release(kOtherFetchJob);
    ASSERT_TRUE(host.WaitUntil([&] { return !runner.JobsRunning(); }));
    Join(runner.LastWorker());
    EXPECT_EQ(host.Lines().size(), 2u);
    std::vector<std::string> ran;
    for (const BodyRun& body : host.Bodies()) ran.push_back(body.workerName);
    std::vector<std::string> expected;
    if (holding != nullptr) expected.push_back(holding->workerName);
    expected.push_back(kOtherFetchJob.workerName);
    EXPECT_EQ(ran, expected) << "no refused body ran";
  }
}

// Whether the window's thread holds the lockout when the job ends.
enum class AtEnd { kLockoutFree, kLockoutHeld };

// A job started with some controls enabled: which are enabled while it runs and after it ends.
struct ControlsCase {
  const char* name;
  const NetworkJob& job;
  unsigned enabledBefore;
  unsigned enabledWhileRunning;
  unsigned enabledAfter;
  AtEnd atEnd = AtEnd::kLockoutFree;
};
const ControlsCase kControlsCases[] = {
    {"a network job with every control enabled", kFetchJob, kAllControls, kUnreadCheckControl,
     kAllControls},
    {"a network job gives back every control it disables", kFetchJob,
     kUpdateGroupControl | kUnreadCheckControl, kUnreadCheckControl, kAllControls},
    {"the start-up job", kConnectJob, kAllControls, kNewArticleControl | kUnreadCheckControl,
     kAllControls},
    {"another job gives back those that were enabled", kListJob,
     kUpdateGroupControl | kUnreadCheckControl, kUnreadCheckControl,
     kUpdateGroupControl | kUnreadCheckControl},
    {"another job leaves them alone while the lockout is held", kListJob, kAllControls,
     kUnreadCheckControl, kUnreadCheckControl, AtEnd::kLockoutHeld},
};

TEST(JobRunnerTest, JobGivesItsControlsBackWhenItEnds) {
  for (const ControlsCase& c : kControlsCases) {
    SCOPED_TRACE(c.name);
    JobRunner runner;
    FakeHost host(runner, c.enabledBefore);
    ASSERT_TRUE(host.Start(runner, c.job, {"comp.lang.c++", "G0042", 2}));
    EXPECT_TRUE(runner.JobsRunning());
    EXPECT_EQ(runner.LockedOut(), c.job.exclusive);
    EXPECT_EQ(host.Enabled(), c.enabledWhileRunning);

    std::optional<JobRunner::LockoutHold> hold;
    if (c.atEnd == AtEnd::kLockoutHeld) hold.emplace(runner);
    host.Release(c.job);
    ASSERT_TRUE(host.WaitUntil([&] { return !runner.JobsRunning(); }));
    Join(runner.LastWorker());
    EXPECT_EQ(host.Enabled(), c.enabledAfter);
    EXPECT_EQ(runner.LockedOut(), c.atEnd == AtEnd::kLockoutHeld);
    EXPECT_FALSE(runner.Connecting.load());
    EXPECT_EQ(host.Redraws(), c.job.redrawsThreads ? 1 : 0);
    EXPECT_EQ(host.Quits(), 0) << "nobody asked to close";
    EXPECT_TRUE(host.Lines().empty());

    const std::vector<BodyRun> bodies = host.Bodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].workerName, c.job.workerName);
    EXPECT_EQ(bodies[0].group, "comp.lang.c++");
    EXPECT_EQ(bodies[0].groupFile, "G0042");
    EXPECT_EQ(bodies[0].kind, 2);
    EXPECT_EQ(bodies[0].connecting, c.job.connects) << "Connecting is set while the body runs";
  }
}

// A job whose thread cannot be started gives back what its end would have given back.
TEST(JobRunnerTest, FailedThreadStartGivesTheControlsBack) {
  for (const ControlsCase& c : kControlsCases) {
    if (c.atEnd == AtEnd::kLockoutHeld) continue;  // a job that never ran has no end
    SCOPED_TRACE(c.name);
    JobRunner runner(NoThreads);
    FakeHost host(runner, c.enabledBefore);
    EXPECT_FALSE(host.Start(runner, c.job));
    EXPECT_EQ(host.Enabled(), c.enabledAfter);
    EXPECT_FALSE(runner.LockedOut());
    EXPECT_FALSE(runner.JobsRunning());
    EXPECT_EQ(runner.LastWorker(), -1);
    EXPECT_EQ(host.Lines(), std::vector<std::string>{"Error:Can't spawn new thread"});
    EXPECT_TRUE(host.Bodies().empty());
  }
}

TEST(JobRunnerTest, ClosingWaitsForTheLastJobThenAsksForTheQuitOnce) {
  struct Case {
    const char* name;
    std::vector<const NetworkJob*> started;  // in this order; the network job first
    std::vector<const NetworkJob*> ended;
  };
  const Case cases[] = {
      {"no job runs: the caller asks itself", {}, {}},
      {"one job", {&kFetchJob}, {&kFetchJob}},
      {"the network job ends last", {&kFetchJob, &kListJob}, {&kListJob, &kFetchJob}},
      {"the other job ends last", {&kFetchJob, &kListJob}, {&kFetchJob, &kListJob}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobRunner runner;
    FakeHost host(runner, kAllControls);
    std::map<const NetworkJob*, thread_id> workers;
    for (const NetworkJob* job : c.started) {
      ASSERT_TRUE(host.Start(runner, *job));
      workers[job] = runner.LastWorker();
    }
    host.LockWindow();
    const bool noJobRuns = runner.QuitAfterJobs();
    host.UnlockWindow();
    EXPECT_EQ(noJobRuns, c.started.empty());
    EXPECT_TRUE(runner.QuittingAfterJobs());

    int stillRunning = static_cast<int>(c.ended.size());
    for (const NetworkJob* job : c.ended) {
      host.Release(*job);
      --stillRunning;
      ASSERT_TRUE(host.WaitUntil([&] { return runner.RunningJobs.load() == stillRunning; }));
      Join(workers[job]);
      EXPECT_EQ(host.Quits(), stillRunning == 0 ? 1 : 0) << "after " << job->workerName;
    }
    EXPECT_EQ(host.Quits(), c.started.empty() ? 0 : 1);
  }
}

}  // namespace
