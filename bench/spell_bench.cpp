// One check step against a large lexicon: Debian's wamerican word list made into a lexicon by
// scripts/lexicon-from-wordlist.sh (about 100,000 words, first letters upper case), read once.
// Each benchmark looks up a word the lexicon lacks, so the whole lexicon is walked and the five
// best suggestions kept; the known word stops at its line.
//   bench/spell_bench [--benchmark_filter=...]     (LEXICON=path chooses another lexicon)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/storage/AtomicFile.h"
#include "spell/Lexicon.h"

namespace {

const std::string& LexiconImage() {
  static const std::string image = [] {
    std::string text;
    if (const char* path = std::getenv("LEXICON")) {
      ReadFileLimited(path, size_t{256} << 20, &text);
      return text;
    }
    const std::string command =
        std::string(ORVIK_SOURCE_DIR "/scripts/lexicon-from-wordlist.sh 2>/dev/null");
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char buffer[1 << 16];
    for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
      text.append(buffer, n);
    }
    return text;
  }();
  return image;
}

void CheckStep(benchmark::State& state, const char* word) {
  const std::string& lexicon = LexiconImage();
  if (lexicon.empty()) {
    state.SkipWithError("no lexicon: install wamerican or set LEXICON");
    return;
  }
  size_t lines = 0;
  for (char c : lexicon) lines += c == '\n';
  WordCheck check;
  for (auto _ : state) {
    check = CheckWord(lexicon, word, false);
    benchmark::DoNotOptimize(check);
  }
  if (std::string(word) != "house" && check.suggestions.size() != kSuggestionSlots) {
    state.SkipWithError("fewer than five suggestions");
  }
  state.counters["lexicon_words"] = static_cast<double>(lines);
  state.SetLabel(check.known ? "known" : check.suggestions.empty() ? "" : check.suggestions[0]);
}

void BM_UnknownShortWord(benchmark::State& state) { CheckStep(state, "teh"); }
void BM_UnknownLongWord(benchmark::State& state) { CheckStep(state, "Acommodation"); }
void BM_UnknownWordOfUsenet(benchmark::State& state) { CheckStep(state, "newsgroupz"); }
void BM_KnownWord(benchmark::State& state) { CheckStep(state, "house"); }

BENCHMARK(BM_UnknownShortWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnknownLongWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnknownWordOfUsenet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KnownWord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
