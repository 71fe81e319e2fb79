// Showing an article in the reader's views, after the fetch: the header view over 10,000,
// 20,000 and 40,000 header lines (some of them folded continuation lines without a colon), and
// the body view over as many lines where quoted and unquoted lines take turns, each through
// the functions the reader window calls (reader/ArticleView.h, reader/MimeText.h). A time
// that doubles with the lines is linear; one that grows faster is not.
//
// BM_ShowLargeBody: a body of 64 MB of plain lines decoded and shown as the reader window does
// it, from the fetch's copy of the body, which the decoding lets go of; `peak_x_body` is the
// most the process held at once over the body's size, that copy included (the peak resident
// size is set back before each iteration through /proc/self/clear_refs).
//
//   build/article_display_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/interface/TextView.h"
#include "reader/ArticleView.h"
#include "reader/MimeText.h"

namespace {

BTextView* NewView() {
  auto* view = new BTextView(BRect(0, 0, 560, 110), "view", BRect(2, 2, 558, 0), be_plain_font,
                             nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
  view->SetStylable(true);
  return view;
}

// `lines` header lines as stored: every fourth a folded continuation line.
std::string StoredHeaderLines(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    if (i % 4 == 3) {
      text += "\tcontinued part " + std::to_string(i) + " \n";
    } else {
      text += "X-Header-" + std::to_string(i) + ": value of header " + std::to_string(i) + " \n";
    }
  }
  return text;
}

// `lines` body lines as stored, quoted and unquoted in turn.
std::string StoredBodyLines(int lines) {
  std::string text = " \n";
  for (int i = 0; i < lines; ++i) {
    text += (i % 2 == 0 ? "> quoted line " : "an answer to it ") + std::to_string(i) + " \n";
  }
  return text + "  \n";
}

void BM_ShowHeaderLines(benchmark::State& state) {
  const std::string header = StoredHeaderLines(static_cast<int>(state.range(0)));
  BTextView* view = NewView();
  for (auto _ : state) ShowHeaderText(view, header);
  delete view;
}
BENCHMARK(BM_ShowHeaderLines)
    ->ArgName("lines")
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);

void BM_ShowAlternatingQuotes(benchmark::State& state) {
  const std::string header = "Subject: quotes \n";
  const std::string body = StoredBodyLines(static_cast<int>(state.range(0)));
  BTextView* view = NewView();
  for (auto _ : state) ShowBodyText(view, BodyForDisplay(header, body));
  delete view;
}
BENCHMARK(BM_ShowAlternatingQuotes)
    ->ArgName("lines")
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);

// The process's peak resident size in kB (VmHWM), or 0.
long PeakResidentKb() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  long kb = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
  }
  std::fclose(status);
  return kb;
}

// Sets the peak resident size back to the present size.
bool ResetPeak() {
  int fd = open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = write(fd, "5", 1) == 1;
  close(fd);
  return ok;
}

void BM_ShowLargeBody(benchmark::State& state) {
  constexpr size_t kBodyBytes = size_t{64} << 20;
  const std::string header = "Subject: large \nContent-Type: text/plain; charset=utf-8 \n";
  std::string body = " \n";
  const std::string line = std::string(76, 'x') + " \n";
  while (body.size() < kBodyBytes) body += line;
  body += "  \n";
  double worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BTextView* view = NewView();
    std::string fetched = body;
    if (!ResetPeak()) return state.SkipWithError("the peak resident size cannot be set back");
    const long before = PeakResidentKb();
    state.ResumeTiming();
    ShowBodyText(view, BodyForDisplayFrom(header, std::move(fetched)));
    state.PauseTiming();
    const double grown =
        static_cast<double>(PeakResidentKb() - before) * 1024.0 + static_cast<double>(body.size());
    // Each line is shown without the blank that stood for its CR.
    if (view->TextLength() < static_cast<int32_t>(kBodyBytes / 79 * 77)) {
      return state.SkipWithError("the body was not shown whole");
    }
    delete view;
    if (grown > worst) worst = grown;
    state.ResumeTiming();
  }
  state.counters["peak_x_body"] = worst / static_cast<double>(kBodyBytes);
}
BENCHMARK(BM_ShowLargeBody)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
