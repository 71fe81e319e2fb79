// A list of a million rows on the Qt display, offscreen: opening it until its first screen of
// rows is drawn by the window's thread and painted, and jumping to its middle until that screen
// is drawn and painted. Each includes the round trip to the window's thread: the display asks for
// the rows it is about to show, the window draws them and hands over a new picture.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QScrollBar>
#include <QThread>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/qt/QtDisplay.h"
#include "platform/display/qt/QtWindow.h"
#include "platform/interface/ListItem.h"
#include "platform/interface/ListView.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/Window.h"

namespace {

constexpr int kRows = 1'000'000;
constexpr int kLimitMs = 10'000;

display::QtDisplay* gDisplay = nullptr;

bool PumpUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > kLimitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  return true;
}

// A window with the thread list's size: 30 rows of 16 pixels show at a time.
struct ListWindow {
  BWindow* window = nullptr;
  uint64_t id = 0;
  std::vector<std::unique_ptr<BStringItem>> items;

  ListWindow() {
    window = new BWindow(BRect(40, 50, 630, 560), "Orvik", B_TITLED_WINDOW, 0);
    auto* list = new BListView(BRect(5, 5, 560, 484), "tlist");
    items.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
      items.push_back(std::make_unique<BStringItem>(
          ("Re: thread number " + std::to_string(i) + " in a busy group").c_str()));
      list->AddItem(items.back().get());
    }
    window->AddChild(new BScrollView("scroll", list, B_FOLLOW_NONE, 0, false, true));
    id = window->WindowId();
  }
  ~ListWindow() {
    BLooper::QuitAndWait(id, 10'000'000);
    PumpUntil([&] { return gDisplay->WindowWidget(id) == nullptr; });
  }

  QTableView* View() const {
    display::QtWindow* shown = gDisplay->WindowWidget(id);
    return shown ? shown->findChild<QTableView*>("tlist") : nullptr;
  }
  // Whether the rows shown from the list's top row are drawn.
  static bool ScreenDrawn(QTableView* view) {
    int top = view->verticalScrollBar()->value();
    int shown = view->viewport()->height() / 16;
    for (int row = top; row < top + shown; ++row) {
      if (!view->model()->data(view->model()->index(row, 0)).isValid()) return false;
    }
    return shown > 0;
  }
};

// Counters: "picture_ms", from Show until the first picture (no rows drawn yet) is on screen,
// most of it the window's thread building that picture of a million rows; "rows_ms", from there
// until the first screen is drawn and painted.
void BM_OpenMillionRowList(benchmark::State& state) {
  double pictureMs = 0, rowsMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto list = std::make_unique<ListWindow>();
    state.ResumeTiming();
    QElapsedTimer timer;
    timer.start();
    list->window->Show();
    QTableView* view = nullptr;
    bool shown = PumpUntil([&] {
      view = list->View();
      return view != nullptr && view->isVisible();
    });
    qint64 pictureNs = timer.nsecsElapsed();
    bool drawn = shown && PumpUntil([&] { return ListWindow::ScreenDrawn(view); });
    if (!drawn) {
      state.SkipWithError("the first screen was not drawn");
      break;
    }
    view->viewport()->repaint();
    pictureMs += pictureNs / 1e6;
    rowsMs += (timer.nsecsElapsed() - pictureNs) / 1e6;
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.counters["picture_ms"] = benchmark::Counter(pictureMs, benchmark::Counter::kAvgIterations);
  state.counters["rows_ms"] = benchmark::Counter(rowsMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OpenMillionRowList)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_JumpToMiddle(benchmark::State& state) {
  ListWindow list;
  list.window->Show();
  QTableView* view = nullptr;
  if (!PumpUntil([&] {
        view = list.View();
        return view != nullptr && view->isVisible() && ListWindow::ScreenDrawn(view);
      })) {
    state.SkipWithError("the list did not open");
    return;
  }
  int jump = 0;
  for (auto _ : state) {
    // A screen not drawn before, each time.
    int target = kRows / 2 + (jump++ * 64) % (kRows / 4);
    view->verticalScrollBar()->setValue(target);
    if (!PumpUntil([&] { return ListWindow::ScreenDrawn(view); })) {
      state.SkipWithError("the middle screen was not drawn");
      break;
    }
    view->viewport()->repaint();
  }
}
BENCHMARK(BM_JumpToMiddle)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  display::QtDisplay qtDisplay;
  gDisplay = &qtDisplay;
  display::SetBackend(&qtDisplay);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  display::SetBackend(nullptr);
  return 0;
}
