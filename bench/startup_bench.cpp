// Start-up time of the headless program: from the start of the process to the main window's
// idle state, as the program's own `elapsed` command reports it once `start` and `wait` have
// seen every looper and worker idle. Each repetition runs a fresh process on a fresh home
// directory, so nothing is cached in the data directory.
//
//   build/startup_bench --benchmark_report_aggregates_only=true   (15 runs each, median shown)
#include <benchmark/benchmark.h>

#include <string>

#include "platform/storage/ScratchDirectory.h"
#include "tests/support/OrvikProcess.h"

namespace {

constexpr const char* kScript = "start\nwait 10\nelapsed\nquit\n";

// The microseconds the program printed for `elapsed`, or -1.
long long ElapsedMicros(const std::string& output) {
  size_t at = output.find("elapsed ");
  if (at == std::string::npos) return -1;
  return std::stoll(output.substr(at + 8));
}

void BM_StartupToIdleMainWindow(benchmark::State& state) {
  ScratchDirectory home;
  if (home.Path().empty()) {
    state.SkipWithError("cannot make a home directory");
    return;
  }
  for (auto _ : state) {
    OrvikRun run = RunOrvikScript(kScript, home.Path(), 60);
    long long micros = ElapsedMicros(run.output);
    if (run.exitStatus != 0 || micros < 0) {
      state.SkipWithError(("orvik failed: " + run.output + run.errors).c_str());
      break;
    }
    state.SetIterationTime(static_cast<double>(micros) / 1e6);
  }
}

BENCHMARK(BM_StartupToIdleMainWindow)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(15)
    ->Unit(benchmark::kMillisecond);

// The whole process, spawn to exit: an upper bound that also counts loading the program, which
// `elapsed` cannot see, and shutting it down.
void BM_ProcessStartToExit(benchmark::State& state) {
  ScratchDirectory home;
  if (home.Path().empty()) {
    state.SkipWithError("cannot make a home directory");
    return;
  }
  for (auto _ : state) {
    OrvikRun run = RunOrvikScript("start\nwait 10\nquit\n", home.Path(), 60);
    if (run.exitStatus != 0) {
      state.SkipWithError(("orvik failed: " + run.output + run.errors).c_str());
      break;
    }
  }
}

BENCHMARK(BM_ProcessStartToExit)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(15)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
