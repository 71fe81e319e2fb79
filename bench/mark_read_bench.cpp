// Mark Group Read over a group file of 1,000,000 (and 100,000) records, half of them unread
// across the whole file: the store's one pass that writes the flags back in place. Between
// iterations the file's unread flags are put back (not timed), so that every pass marks half a
// million flags. Also the one pass that counts a file's unread records when nothing is known of
// it, as the subscribed list's first fill does.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <string>

#include "index/GroupFileStore.h"
#include "tests/support/GroupFiles.h"
#include "tests/support/ProgramHarness.h"

namespace {

constexpr uint32_t kSeed = 20260307;

const std::string& File(size_t records) {
  static std::map<size_t, std::string> files;
  auto it = files.find(records);
  if (it == files.end()) {
    it = files.emplace(records, "990101 010000\n" + GenerateGroupArea(records, kSeed)).first;
  }
  return it->second;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void BM_MarkGroupRead(benchmark::State& state) {
  const std::string& file = File(static_cast<size_t>(state.range(0)));
  ProgramHarness env;
  mkdir(env.DataDir().c_str(), 0700);
  GroupFileStore store(env.DataDir());
  const std::string path = store.PathOf("QX00.ngf");
  uint64_t marked = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WriteFile(path, file);
    state.ResumeTiming();
    GroupFileStore::FlagMarking marking;
    if (!store.MarkAllRead("QX00.ngf", &marking) || marking.failed) {
      state.SkipWithError("marking failed");
      break;
    }
    marked = marking.changed;
  }
  state.counters["marked"] = static_cast<double>(marked);
  state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
}
BENCHMARK(BM_MarkGroupRead)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_CountUnread(benchmark::State& state) {
  const std::string& file = File(static_cast<size_t>(state.range(0)));
  ProgramHarness env;
  mkdir(env.DataDir().c_str(), 0700);
  WriteFile(GroupFileStore(env.DataDir()).PathOf("QX00.ngf"), file);
  uint64_t unread = 0;
  for (auto _ : state) {
    // A store that knows nothing yet counts the file.
    GroupFileStore store(env.DataDir());
    unread = store.UnreadCount("QX00.ngf");
  }
  state.counters["unread"] = static_cast<double>(unread);
}
BENCHMARK(BM_CountUnread)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
