// Thread list and article list builds over generated group files: the main window's own
// ThreadViewWin and MakeThread (reading the file, building, filling the list, drawing the first
// picture), the indexed builder alone, and the plain scans of the reference on the smaller sizes,
// with their ratio. Peak heap use of a build is reported against the group file's size, counted
// from a clean start: the list the build replaces is freed before the count begins, so that
// freeing it inside the build cannot lower the peak.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "app/OrvikWin.h"
#include "index/ArticleLookups.h"
#include "platform/app/Application.h"
#include "platform/interface/ListItem.h"
#include "platform/interface/ListView.h"
#include "platform/kernel/Activity.h"
#include "tests/support/GroupFiles.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/RandomGroupFiles.h"
#include "tests/support/ReferenceThreads.h"
#include "threads/ThreadBuilder.h"
#include "threads/ThreadItem.h"

// Heap accounting: every operator new goes through here.
namespace {
std::atomic<long long> heapNow{0};
std::atomic<long long> heapPeak{0};

void* Allocate(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  long long now = heapNow += static_cast<long long>(malloc_usable_size(p));
  long long peak = heapPeak.load(std::memory_order_relaxed);
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
  }
  return p;
}
void Release(void* p) {
  if (p == nullptr) return;
  heapNow -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }

namespace {

constexpr uint32_t kSeed = 20260307;

const std::string& Area(size_t records) {
  static std::map<size_t, std::string> areas;
  auto it = areas.find(records);
  if (it == areas.end()) it = areas.emplace(records, GenerateGroupArea(records, kSeed)).first;
  return it->second;
}

// A group file whose replies keep only their last five References, as much news software does.
const std::string& CutReferencesArea(size_t records) {
  static std::map<size_t, std::string> areas;
  auto it = areas.find(records);
  if (it == areas.end()) {
    it = areas.emplace(records, GenerateCutReferencesArea(records, kSeed)).first;
  }
  return it->second;
}

OrvikWin* MainWindow() {
  for (BWindow* window : BApplication::Windows()) {
    if (auto* main = dynamic_cast<OrvikWin*>(window)) return main;
  }
  return nullptr;
}

// The program running on the headless display, with one subscribed group whose group file is
// `area`, selected in the subscribed list.
class Program {
 public:
  explicit Program(const std::string& area) {
    program_.WriteDataFile("Subscribed", "1\nlocal.bench y\nQX00.ngf\n");
    program_.WriteDataFile("QX00.ngf", "990101 010000\n" + area);
    fileSize_ = 14 + area.size();
    ok_ = program_.Start() && (main_ = MainWindow()) != nullptr;
    if (!ok_) return;
    main_->Lock();
    main_->UnreadOnly = false;
    if (main_->SubscribedList->IsEmpty()) {
      main_->SubscribedList->AddItem(new BStringItem("local.bench "));
    }
    main_->SubscribedList->Select(0);
    main_->Unlock();
    platform::WaitUntilIdle(60'000'000);
  }
  ~Program() {
    if (main_ != nullptr && main_->Lock()) {
      main_->EmptyThreadList();
      main_->Unlock();
    }
    program_.Quit();
  }
  bool Ok() const { return ok_; }
  OrvikWin* Main() { return main_; }
  size_t FileSize() const { return fileSize_; }

 private:
  ProgramHarness program_;
  OrvikWin* main_ = nullptr;
  bool ok_ = false;
  size_t fileSize_ = 0;
};

void ThreadViewWinOver(benchmark::State& state, const std::string& area) {
  Program program(area);
  if (!program.Ok()) {
    state.SkipWithError("the program did not start");
    return;
  }
  OrvikWin* main = program.Main();
  long long peak = 0;
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    main->Lock();
    main->EmptyThreadList();
    main->Unlock();
    platform::WaitUntilIdle(60'000'000);  // the display lets go of the old rows too
    long long before = heapNow.load();
    heapPeak = before;
    state.ResumeTiming();
    main->Lock();
    main->ThreadViewWin();
    rows = main->ThreadList->CountItems();
    main->Unlock();  // the window hands the display its new picture here
    peak = std::max(peak, heapPeak.load() - before);
  }
  state.counters["rows"] = rows;
  state.counters["peak_heap_x_file"] = static_cast<double>(peak) / program.FileSize();
  state.counters["file_MB"] = program.FileSize() / 1e6;
}

void BM_ThreadViewWin(benchmark::State& state) {
  ThreadViewWinOver(state, Area(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_ThreadViewWin)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_ThreadViewWinCutReferences(benchmark::State& state) {
  ThreadViewWinOver(state, CutReferencesArea(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_ThreadViewWinCutReferences)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

void MakeThreadOver(benchmark::State& state, Program& program, int32_t row);

void BM_MakeThread(benchmark::State& state) {
  const size_t thread = static_cast<size_t>(state.range(0));
  const size_t others = static_cast<size_t>(state.range(1));
  const std::string area = GenerateBigThreadArea(thread, others, kSeed);
  Program program(area);
  if (!program.Ok()) {
    state.SkipWithError("the program did not start");
    return;
  }
  OrvikWin* main = program.Main();
  // The big thread's row in the thread list: the one made from its starting article.
  int starter = 0;
  RecordLines lines;
  for (size_t pos = 0; ReadRecordAt(area.data(), area.size(), pos, &lines); pos = lines.next) {
    if (lines.Line(area.data(), kMessageIDLine) == "<big@thread>") break;
    ++starter;
  }
  main->Lock();
  main->ThreadViewWin();
  int32_t row = -1;
  for (int32_t i = 0; i < main->ThreadList->CountItems() && row < 0; ++i) {
    auto* item = dynamic_cast<ThreadItem*>(main->ThreadList->ItemAt(i));
    if (item != nullptr && std::atoi(item->Index()) == starter) row = i;
  }
  main->Unlock();
  if (row < 0) {
    state.SkipWithError("the thread has no row");
    return;
  }
  MakeThreadOver(state, program, row);
}
BENCHMARK(BM_MakeThread)->Args({10'000, 0})->Args({10'000, 90'000})->Unit(benchmark::kMillisecond);

// The largest thread of a group file with cut References.
void BM_MakeThreadCutReferences(benchmark::State& state) {
  Program program(CutReferencesArea(static_cast<size_t>(state.range(0))));
  if (!program.Ok()) {
    state.SkipWithError("the program did not start");
    return;
  }
  OrvikWin* main = program.Main();
  main->Lock();
  main->ThreadViewWin();
  int32_t row = -1;
  int largest = 0;
  for (int32_t i = 0; i < main->ThreadList->CountItems(); ++i) {
    auto* item = dynamic_cast<ThreadItem*>(main->ThreadList->ItemAt(i));
    if (item != nullptr && std::atoi(item->Count()) > largest) {
      largest = std::atoi(item->Count());
      row = i;
    }
  }
  main->Unlock();
  if (row < 0) {
    state.SkipWithError("the group has no thread");
    return;
  }
  MakeThreadOver(state, program, row);
}
BENCHMARK(BM_MakeThreadCutReferences)->Arg(100'000)->Unit(benchmark::kMillisecond);

void MakeThreadOver(benchmark::State& state, Program& program, int32_t row) {
  OrvikWin* main = program.Main();
  long long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The thread list is left holding only the selected row, as if the group had one thread.
    main->Lock();
    main->ThreadViewWin();
    main->ThreadList->Select(row);
    BListItem* selected = main->ThreadList->RemoveItem(row);
    main->EmptyThreadList();
    main->ThreadList->AddItem(selected);
    main->ThreadList->Select(0);
    main->Unlock();
    platform::WaitUntilIdle(60'000'000);
    long long before = heapNow.load();
    heapPeak = before;
    state.ResumeTiming();
    main->Lock();
    main->MakeThread();
    main->Unlock();
    peak = std::max(peak, heapPeak.load() - before);
  }
  state.counters["rows"] = PosEnd + 1;
  state.counters["peak_heap_x_file"] = static_cast<double>(peak) / program.FileSize();
}

// The indexed builder alone (ReadThreadList), over a copy in memory.
void BM_BuildThreadList(benchmark::State& state) {
  const std::string& area = Area(static_cast<size_t>(state.range(0)));
  const bool unreadOnly = state.range(1) != 0;
  std::string copy;
  for (auto _ : state) {
    state.PauseTiming();
    copy = area + std::string("\n", 2);
    state.ResumeTiming();
    ThreadListRows rows = ReadThreadList(copy.data(), area.size(), unreadOnly, false);
    benchmark::DoNotOptimize(rows.rows.data());
  }
}
BENCHMARK(BM_BuildThreadList)
    ->ArgsProduct({{1'000, 5'000, 20'000, 100'000, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The plain scans, with the ratio to the indexed builder over the same file.
void BM_ReferenceThreadList(benchmark::State& state) {
  const std::string& area = Area(static_cast<size_t>(state.range(0)));
  const bool unreadOnly = state.range(1) != 0;
  std::string copy;
  using Clock = std::chrono::steady_clock;
  Clock::duration indexed{};
  constexpr int kIndexedRuns = 20;
  for (int i = 0; i < kIndexedRuns; ++i) {
    copy = area + std::string("\n", 2);
    auto start = Clock::now();
    ThreadListRows rows = ReadThreadList(copy.data(), area.size(), unreadOnly, false);
    indexed += Clock::now() - start;
    benchmark::DoNotOptimize(rows.rows.data());
  }
  Clock::duration plain{};
  long iterations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    copy = area + std::string("\n", 2);
    state.ResumeTiming();
    auto start = Clock::now();
    reference::ThreadListResult rows =
        reference::BuildThreadList(copy.data(), area.size(), unreadOnly, false);
    plain += Clock::now() - start;
    ++iterations;
    benchmark::DoNotOptimize(rows.rows.data());
  }
  double indexedMs = std::chrono::duration<double, std::milli>(indexed).count() / kIndexedRuns;
  double plainMs = std::chrono::duration<double, std::milli>(plain).count() / iterations;
  state.counters["indexed_ms"] = indexedMs;
  state.counters["plain_over_indexed"] = plainMs / indexedMs;
}
BENCHMARK(BM_ReferenceThreadList)
    ->ArgsProduct({{1'000, 5'000, 20'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
