// Managing groups with a large server's data, in the program running on the headless display:
// the groups control window over a NewsGroups of 150,000 groups (opening it until the display
// has its picture, Find and Next, subscribing and unsubscribing 1,000 groups at once), and the
// start-up purge of a group file of 1,000,000 records whose oldest article still on the server
// is near the front, against a scripted server answering GROUP and STAT, beside `cp` of the part
// the purge keeps, in the same run (`ratio_to_cp`). The purge's replacement is synced before its
// rename, as every data file is, so `cp_sync_ms` (cp, then sync of the copy) is shown too.
//
//   build/groups_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/OrvikWin.h"
#include "groups/GroupControl.h"
#include "index/GroupFileStore.h"
#include "index/Rebuild.h"
#include "nntp/NewsConnection.h"
#include "nntp/ServerAddress.h"
#include "platform/app/Application.h"
#include "platform/interface/ListView.h"
#include "platform/interface/TextControl.h"
#include "platform/kernel/Activity.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/ScriptedServer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kGroups = 150'000;
constexpr int kChosen = 1'000;
constexpr int64_t kIdleLimit = 60'000'000;

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A full list as a large server has it: hierarchies of a few levels, some upper case.
std::string NewsGroupsText() {
  static const char* const tops[] = {"alt", "comp", "de", "fr", "microsoft", "rec", "sci", "uk"};
  std::string text = "260307 090500\n";
  for (int i = 0; i < kGroups; ++i) {
    text += tops[i % 8];
    text += ".h" + std::to_string(i % 97) + ".topic" + std::to_string(i);
    if (i % 5 == 0) text += ".Discuss";
    text += i % 11 == 0 ? " m\n" : " y\n";
  }
  return text + std::to_string(kGroups) + " Groups listed.";
}

OrvikWin* MainWindow() {
  for (BWindow* window : BApplication::Windows()) {
    if (auto* main = dynamic_cast<OrvikWin*>(window)) return main;
  }
  return nullptr;
}

GroupControl* ControlWindow() {
  for (BWindow* window : BApplication::Windows()) {
    if (auto* control = dynamic_cast<GroupControl*>(window)) return control;
  }
  return nullptr;
}

// Runs `step` with the window locked, and waits until the display has taken its picture.
template <typename Step>
void Untimed(BWindow* window, Step step) {
  window->Lock();
  step();
  window->Unlock();
  platform::WaitUntilIdle(kIdleLimit);
}

// What a step took: until the window unlocked, where it hands the display its new picture, and
// until the display and every looper are idle again with it.
struct StepTimes {
  double unlocked = 0;
  double idle = 0;
};

template <typename Step>
StepTimes Timed(BWindow* window, Step step) {
  StepTimes times;
  const Clock::time_point start = Clock::now();
  window->Lock();
  step();
  window->Unlock();
  times.unlocked = MillisSince(start);
  platform::WaitUntilIdle(kIdleLimit);
  times.idle = MillisSince(start);
  return times;
}

class Program {
 public:
  Program() {
    program_.WriteDataFile("NewsGroups", NewsGroupsText());
    program_.WriteDataFile("Subscribed", "0\n");
    ok_ = program_.Start() && (main_ = MainWindow()) != nullptr;
  }
  ~Program() {
    CloseControl();
    program_.Quit();
  }
  bool Ok() const { return ok_; }
  // Opens the window as the menu item's job does; the time until the display is idle with it.
  GroupControl* OpenControl(double* millis) {
    const Clock::time_point start = Clock::now();
    GroupControl::Open(BRect(100, 100, 500, 400), main_);
    platform::WaitUntilIdle(kIdleLimit);
    if (millis != nullptr) *millis = MillisSince(start);
    return ControlWindow();
  }
  void CloseControl() {
    if (GroupControl* control = ControlWindow(); control != nullptr && control->Lock()) {
      control->Quit();
    }
    platform::WaitUntilIdle(kIdleLimit);
  }

 private:
  ProgramHarness program_;
  OrvikWin* main_ = nullptr;
  bool ok_ = false;
};

void BM_OpenGroupsControl(benchmark::State& state) {
  Program program;
  if (!program.Ok()) return state.SkipWithError("the program did not start");
  int32_t rows = 0;
  for (auto _ : state) {
    double millis = 0;
    GroupControl* control = program.OpenControl(&millis);
    state.SetIterationTime(millis / 1000);
    if (control == nullptr) return state.SkipWithError("no groups control window");
    control->Lock();
    rows = static_cast<BListView*>(control->FindView("All Groups"))->CountItems();
    control->Unlock();
    program.CloseControl();
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenGroupsControl)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Find of `query`, or Next after it: timed from the click's handling to the window handing over
// its picture (and, as a counter, to the display being idle with it).
void FindThenNext(benchmark::State& state, const char* query) {
  Program program;
  if (!program.Ok()) return state.SkipWithError("the program did not start");
  GroupControl* control = program.OpenControl(nullptr);
  if (control == nullptr) return state.SkipWithError("no groups control window");
  auto* find = static_cast<BTextControl*>(control->FindView("Findgroup"));
  auto* all = static_cast<BListView*>(control->FindView("All Groups"));
  const bool next = state.range(0) != 0;
  int32_t found = -1;
  double idle = 0;
  for (auto _ : state) {
    Untimed(control, [&] {
      find->SetText(query);
      if (next) control->GSearch(0);
    });
    StepTimes times = Timed(control, [&] {
      control->GSearch(next ? 1 : 0);
      found = all->CurrentSelection();
    });
    idle = std::max(idle, times.idle);
    state.SetIterationTime(times.unlocked / 1000);
  }
  state.counters["row"] = found;
  state.counters["max_to_idle_ms"] = idle;
}
// A group near the end; a query no group holds walks the whole list.
void BM_FindNearTheEnd(benchmark::State& state) { FindThenNext(state, "TOPIC149990"); }
void BM_FindNothing(benchmark::State& state) { FindThenNext(state, "no.such.group"); }
// "discuss" is in every fifth group: Next finds the one after the first.
void BM_FindCommon(benchmark::State& state) { FindThenNext(state, "discuss"); }
BENCHMARK(BM_FindNearTheEnd)->ArgName("next")->Arg(0)->Arg(1)->Iterations(20)->UseManualTime();
BENCHMARK(BM_FindNothing)->ArgName("next")->Arg(0)->Arg(1)->Iterations(20)->UseManualTime();
BENCHMARK(BM_FindCommon)->ArgName("next")->Arg(0)->Arg(1)->Iterations(20)->UseManualTime();

// Subscribe 1,000 groups chosen over the whole list at once, then unsubscribe them at once.
void BM_SubscribeAndUnsubscribe1000(benchmark::State& state) {
  Program program;
  if (!program.Ok()) return state.SkipWithError("the program did not start");
  GroupControl* control = program.OpenControl(nullptr);
  if (control == nullptr) return state.SkipWithError("no groups control window");
  auto* all = static_cast<BListView*>(control->FindView("All Groups"));
  auto* subscribed = static_cast<BListView*>(control->FindView("Sub'd Groups"));
  const bool unsubscribe = state.range(0) != 0;
  int32_t rows = 0;
  double idle = 0;
  for (auto _ : state) {
    Untimed(control, [&] {
      subscribed->DeselectAll();
      all->DeselectAll();
      for (int i = 0; i < kChosen; ++i) all->Select(i * (kGroups / kChosen) + 7, true);
    });
    StepTimes subscribing = Timed(control, [&] {
      control->GSelect();
      rows = subscribed->CountItems();
    });
    Untimed(control, [&] { subscribed->Select(0, subscribed->CountItems() - 1, false); });
    StepTimes unsubscribing = Timed(control, [&] {
      control->GDselect();
      if (subscribed->CountItems() != 0) rows = -1;
    });
    const StepTimes& times = unsubscribe ? unsubscribing : subscribing;
    idle = std::max(idle, times.idle);
    state.SetIterationTime(times.unlocked / 1000);
  }
  state.counters["max_to_idle_ms"] = idle;
  if (rows != kChosen) state.SkipWithError("not every chosen group came and went");
  state.counters["groups"] = rows;
}
BENCHMARK(BM_SubscribeAndUnsubscribe1000)
    ->ArgName("unsubscribe")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The purge of a group file of 1,000,000 records whose oldest article still held is record
// `state.range(0)`, against a scripted server; `cp` of the part it keeps in the same iteration.
void BM_StartUpPurge(benchmark::State& state) {
  constexpr int kRecords = 1'000'000;
  const int oldest = static_cast<int>(state.range(0));
  ProgramHarness env;
  env.WriteDataFile("Subscribed", "0\n");
  std::string file = "260101 120000\n";
  file.reserve(size_t{100} * kRecords);
  size_t keptFrom = 0;
  for (int n = 0; n < kRecords; ++n) {
    if (n == oldest) keptFrom = file.size();
    file += "Re: the subject of article " + std::to_string(n) +
            "\nSome Body <some@body.example>\n" + "Thu, 24 Dec 2026 05:00:00 +0000\n<" +
            std::to_string(n) + ".bench@orvik.test>\n" + (n % 3 == 0 ? "0" : "1") + "\n0\n";
  }
  const std::string kept = env.DataDir() + "/kept";
  const std::string copy = env.DataDir() + "/kept-copy";
  env.WriteDataFile("kept", file.substr(keptFrom));
  const std::string oldestID = "<" + std::to_string(oldest) + ".bench@orvik.test>";
  double purgeMs = 0, cpMs = 0, cpSyncMs = 0;
  for (auto _ : state) {
    env.WriteDataFile("QX00.ngf", file);
    std::vector<ScriptStep> steps = {script::Expect("GROUP local.bench"),
                                     script::SendLine("211 999000 1001 1000000 local.bench"),
                                     script::Expect("STAT"),
                                     script::SendLine("223 1001 " + oldestID + " status")};
    ScriptedServer server(steps);
    NewsConnection connection;
    if (!server.Listening() || !connection.Open(ServerAddress{"127.0.0.1", server.Port()})) {
      return state.SkipWithError("no scripted server");
    }
    PlainSession session(connection);
    GroupFileStore store(env.DataDir());
    GroupPurge purge(session, store);
    Clock::time_point start = Clock::now();
    const GroupPurge::Outcome outcome = purge.Purge("local.bench", "QX00.ngf");
    purgeMs = MillisSince(start);
    if (outcome != GroupPurge::Outcome::kCut) return state.SkipWithError("the purge cut nothing");

    unlink(copy.c_str());
    start = Clock::now();
    if (std::system(("cp " + kept + " " + copy).c_str()) != 0) return state.SkipWithError("cp");
    cpMs = MillisSince(start);
    int fd = open(copy.c_str(), O_RDONLY);
    fsync(fd);
    close(fd);
    cpSyncMs = MillisSince(start);
    state.SetIterationTime(purgeMs / 1000);
  }
  state.counters["purge_ms"] = purgeMs;
  state.counters["cp_ms"] = cpMs;
  state.counters["cp_sync_ms"] = cpSyncMs;
  state.counters["ratio_to_cp"] = purgeMs / cpMs;
  state.counters["kept_MB"] = static_cast<double>(file.size() - keptFrom) / 1e6;
}
BENCHMARK(BM_StartUpPurge)
    ->ArgName("oldest")
    ->Arg(1'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
