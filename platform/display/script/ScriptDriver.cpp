#include "platform/display/script/ScriptDriver.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include "platform/display/script/StateFormat.h"
#include "platform/kernel/Activity.h"

namespace display {
namespace {

// Taken while the program's static objects are set up, before main: the start of the process as
// near as the program itself can see it.
const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

// "NAME", "NAME#INDEX" or "NAME@LABEL": which of several same-named things is meant.
struct Selector {
  std::string name;
  int index = 0;
  std::string label;
  bool byLabel = false;
};

Selector ParseSelector(const std::string& text) {
  Selector selector;
  size_t at = text.rfind('@');
  size_t hash = text.rfind('#');
  if (at != std::string::npos && at > 0) {
    selector.name = text.substr(0, at);
    selector.label = text.substr(at + 1);
    selector.byLabel = true;
  } else if (hash != std::string::npos && hash > 0 && hash + 1 < text.size() &&
             text.find_first_not_of("0123456789", hash + 1) == std::string::npos) {
    selector.name = text.substr(0, hash);
    selector.index = std::atoi(text.c_str() + hash + 1);
  } else {
    selector.name = text;
  }
  return selector;
}

void Collect(const ControlState& control, const Selector& selector, std::vector<const ControlState*>* out) {
  if (control.name == selector.name && (!selector.byLabel || control.label == selector.label)) {
    out->push_back(&control);
  }
  for (const auto& child : control.children) Collect(*child, selector, out);
}

void CollectLists(const ControlState& control, std::vector<const ControlState*>* out) {
  if (control.kind == ControlKind::kListView) out->push_back(&control);
  for (const auto& child : control.children) CollectLists(*child, out);
}

const MenuItemState* FindMenuItem(const std::vector<MenuItemState>& items,
                                  const std::string& label) {
  for (const MenuItemState& item : items) {
    if (!item.separator && item.label == label) return &item;
  }
  return nullptr;
}

bool ParseInt(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long parsed = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  *value = static_cast<int>(parsed);
  return true;
}

// The largest width or height a script may resize a window to.
constexpr int kLargestWindow = 10000;

bool NeedArgs(const std::vector<std::string>& args, size_t count, const char* usage,
              std::string* error) {
  if (args.size() >= count) return true;
  *error = std::string("usage: ") + usage;
  return false;
}

}  // namespace

ScriptDriver::ScriptDriver(ScriptableDisplay& display, Hooks hooks)
    : display_(display), hooks_(std::move(hooks)) {}

void ScriptDriver::AddCommand(const std::string& name, Command command) {
  commands_[name] = std::move(command);
}

bool ScriptDriver::SplitArguments(const std::string& line, std::vector<std::string>* args) {
  args->clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < line.size()) {
          char e = line[i++];
          arg += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
        } else {
          arg += c;
        }
      }
      if (!closed) return false;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
        arg += line[i++];
      }
    }
    args->push_back(std::move(arg));
  }
  return true;
}

int ScriptDriver::Run(std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) {
    Execute(line, out);
    // A program that has ended reads no more commands: the input need not be closed.
    if (started_.load() && ended_.load()) return 0;
  }
  auto answerWaiting = [this] { AnswerWaitingAlertsWithEscape(display_); };
  if (!EndUnattended(answerWaiting, hooks_, [this] { return !ProgramRunning(); }, quitLimit)) {
    out << "error: the program did not quit" << std::endl;
    return 1;
  }
  return 0;
}

void AnswerWaitingAlertsWithEscape(ScriptableDisplay& display) {
  for (const AlertRecord& alert : display.Alerts()) {
    if (alert.answer < 0) display.QueueAlertAnswer("<escape>");
  }
}

// A program busy with a job may refuse the first request: it is asked again each time it has
// gone idle, until the limit has passed. A question left waiting would hold its asker forever;
// nobody is left to answer it but Escape.
bool EndUnattended(const std::function<void()>& answerWaiting, const ScriptDriver::Hooks& hooks,
                   const std::function<bool()>& ended, int64_t limit) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::microseconds(limit);
  auto left = [&deadline] {
    return std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
  };
  while (!ended()) {
    if (left() <= 0) return false;
    answerWaiting();
    if (hooks.end) {
      hooks.end();
    } else if (hooks.quit) {
      hooks.quit();
    }
    const auto again =
        Clock::now() + std::chrono::microseconds(std::min(left(), ScriptDriver::kQuitAgainAfter));
    while (!ended() && Clock::now() < again) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (ended()) break;
    platform::WaitUntilIdle(std::max<int64_t>(left(), 0));
  }
  return true;
}

bool ScriptDriver::Execute(const std::string& line, std::ostream& out) {
  std::vector<std::string> args;
  size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos || line[first] == '#') return true;
  std::string error;
  bool ok = false;
  if (!SplitArguments(line, &args)) {
    error = "unclosed quote";
  } else {
    ok = Dispatch(args, out, &error);
  }
  if (ok) {
    out << "ok" << std::endl;
  } else {
    out << "error: " << error << std::endl;
  }
  return ok;
}

void ScriptDriver::ProgramEnded() { ended_ = true; }

bool ScriptDriver::WaitIdle(int64_t limit) { return platform::WaitUntilIdle(limit); }

bool ScriptDriver::WaitForEnd(int64_t limit) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(limit);
  while (!ended_.load()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::shared_ptr<const WindowState> ScriptDriver::FindWindow(const std::string& text,
                                                            std::string* error) const {
  // A title that itself holds '#' or '@' ("Bug #12") names its window as it stands.
  auto window = display_.FindWindow(text, 0);
  Selector selector = ParseSelector(text);
  if (!window && !selector.byLabel) window = display_.FindWindow(selector.name, selector.index);
  if (!window) *error = "no window " + Quote(text);
  return window;
}

bool ScriptDriver::FindControl(const std::string& windowSelector, const std::string& controlSelector,
                               Target* target, std::string* error) const {
  target->window = FindWindow(windowSelector, error);
  if (!target->window) return false;
  Selector selector = ParseSelector(controlSelector);
  std::vector<const ControlState*> found;
  if (target->window->root) {
    // A name that itself holds '#' or '@' names its control as it stands.
    Selector exact;
    exact.name = controlSelector;
    Collect(*target->window->root, exact, &found);
    if (!found.empty()) {
      selector = exact;
    } else {
      Collect(*target->window->root, selector, &found);
    }
  }
  size_t index = selector.byLabel ? 0 : static_cast<size_t>(selector.index);
  if (index >= found.size()) {
    *error = "no control " + Quote(controlSelector) + " in " + Quote(windowSelector);
    return false;
  }
  target->control = found[index];
  return true;
}

bool ScriptDriver::Deliver(const Target& target, InputEvent event, std::string* error) {
  if (!DeliverInput(target.window->id, std::move(event))) {
    *error = "the window has closed";
    return false;
  }
  WaitIdle(waitLimit);
  return true;
}

std::shared_ptr<const WindowState> ScriptDriver::PrepareRows(
    std::shared_ptr<const WindowState> window, int first, int last) {
  std::vector<const ControlState*> lists;
  if (window->root) CollectLists(*window->root, &lists);
  bool asked = false;
  for (const ControlState* list : lists) {
    if (!list->rows || list->rows->count == 0) continue;
    InputEvent event;
    event.type = InputEvent::Type::kRequestRows;
    event.controlId = list->id;
    event.value = first;
    event.value2 = last;
    asked |= DeliverInput(window->id, event);
  }
  if (!asked) return window;
  WaitIdle(waitLimit);
  auto newest = display_.Window(window->id);
  return newest ? newest : window;
}

bool ScriptDriver::Dispatch(const std::vector<std::string>& args, std::ostream& out,
                            std::string* error) {
  const std::string& command = args[0];
  using Type = InputEvent::Type;

  if (command == "start") {
    if (started_.exchange(true)) {
      *error = "already started";
      return false;
    }
    if (hooks_.start) hooks_.start();
    WaitIdle(waitLimit);
    return true;
  }
  if (command == "wait") {
    int64_t limit = waitLimit;
    if (args.size() > 1) {
      int seconds = 0;
      if (!ParseInt(args[1], &seconds) || seconds < 0 || seconds > 3600) {
        *error = "usage: wait [SECONDS]";
        return false;
      }
      limit = static_cast<int64_t>(seconds) * 1'000'000;
    }
    if (!WaitIdle(limit)) {
      *error = "still busy after the time limit";
      return false;
    }
    return true;
  }
  if (command == "sleep") {
    int ms = 0;
    if (args.size() < 2 || !ParseInt(args[1], &ms) || ms < 0 || ms > 60000) {
      *error = "usage: sleep MILLISECONDS (at most 60000)";
      return false;
    }
    // A program that has ended (a signal ended it, say) reads no more commands: nothing is left
    // to wait for.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!(started_.load() && ended_.load()) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
          until - std::chrono::steady_clock::now(), std::chrono::milliseconds(5)));
    }
    return true;
  }
  if (command == "echo") {
    for (size_t i = 1; i < args.size(); ++i) out << (i > 1 ? " " : "") << args[i];
    out << "\n";
    return true;
  }
  if (command == "elapsed") {
    auto since = std::chrono::steady_clock::now() - kProgramStart;
    out << "elapsed " << std::chrono::duration_cast<std::chrono::microseconds>(since).count()
        << "\n";
    return true;
  }
  if (command == "windows") {
    for (const auto& window : display_.Windows()) out << FormatWindowLine(*window) << "\n";
    return true;
  }
  if (command == "print") {
    if (!NeedArgs(args, 2, "print WINDOW", error)) return false;
    auto window = FindWindow(args[1], error);
    if (!window) return false;
    window = PrepareRows(window, 0, maxPrintedRows - 1);
    out << FormatWindow(*window, maxPrintedRows);
    return true;
  }
  if (command == "rows") {
    if (!NeedArgs(args, 3, "rows WINDOW LIST [FIRST [LAST]]", error)) return false;
    Target target;
    if (!FindControl(args[1], args[2], &target, error)) return false;
    if (target.control->kind != ControlKind::kListView) {
      *error = Quote(args[2]) + " is not a list";
      return false;
    }
    int first = 0;
    int last = target.control->rows ? target.control->rows->count - 1 : -1;
    if ((args.size() > 3 && !ParseInt(args[3], &first)) ||
        (args.size() > 4 && !ParseInt(args[4], &last))) {
      *error = "usage: rows WINDOW LIST [FIRST [LAST]]";
      return false;
    }
    uint64_t listId = target.control->id;
    auto window = PrepareRows(target.window, first, last);
    const ControlState* list = window->root ? display::FindControl(*window->root, listId) : nullptr;
    if (list == nullptr) {
      *error = "the list has gone";
      return false;
    }
    out << FormatRows(*list, first, last, "");
    return true;
  }
  if (command == "click" || command == "enter") {
    if (!NeedArgs(args, 3, "click WINDOW CONTROL", error)) return false;
    Target target;
    if (!FindControl(args[1], args[2], &target, error)) return false;
    if (!target.control->enabled) {
      *error = Quote(args[2]) + " is disabled";
      return false;
    }
    InputEvent event;
    event.type = command == "click" ? Type::kClick : Type::kCommit;
    event.controlId = target.control->id;
    return Deliver(target, event, error);
  }
  if (command == "set") {
    if (!NeedArgs(args, 4, "set WINDOW CONTROL VALUE", error)) return false;
    Target target;
    if (!FindControl(args[1], args[2], &target, error)) return false;
    int value = 0;
    if (!ParseInt(args[3], &value)) {
      *error = "VALUE must be a number";
      return false;
    }
    if (!target.control->enabled) {
      *error = Quote(args[2]) + " is disabled";
      return false;
    }
    InputEvent event;
    event.type = Type::kSetValue;
    event.controlId = target.control->id;
    event.value = value;
    return Deliver(target, event, error);
  }
  if (command == "type") {
    if (!NeedArgs(args, 4, "type WINDOW CONTROL TEXT", error)) return false;
    Target target;
    if (!FindControl(args[1], args[2], &target, error)) return false;
    if (target.control->kind != ControlKind::kTextControl &&
        target.control->kind != ControlKind::kTextView) {
      *error = Quote(args[2]) + " takes no text";
      return false;
    }
    InputEvent event;
    event.type = Type::kSetText;
    event.controlId = target.control->id;
    event.text = args[3];
    return Deliver(target, event, error);
  }
  if (command == "select" || command == "invoke") {
    if (!NeedArgs(args, 4, "select|invoke WINDOW LIST ROW", error)) return false;
    Target target;
    if (!FindControl(args[1], args[2], &target, error)) return false;
    int row = 0;
    if (target.control->kind != ControlKind::kListView || !ParseInt(args[3], &row)) {
      *error = "usage: select|invoke WINDOW LIST ROW";
      return false;
    }
    int count = target.control->rows ? target.control->rows->count : 0;
    if (row >= count || (row < 0 && command == "invoke") || row < -1) {
      *error = "no row " + args[3];
      return false;
    }
    InputEvent event;
    event.controlId = target.control->id;
    if (command == "select") {
      event.type = Type::kSelect;
      if (row >= 0) event.rows.push_back(row);
    } else {
      event.type = Type::kInvokeRow;
      event.value = row;
    }
    return Deliver(target, event, error);
  }
  if (command == "menu") {
    if (!NeedArgs(args, 4, "menu WINDOW MENU ITEM", error)) return false;
    auto window = FindWindow(args[1], error);
    if (!window) return false;
    std::vector<const ControlState*> bars;
    std::function<void(const ControlState&)> collect = [&](const ControlState& c) {
      if (c.kind == ControlKind::kMenuBar) bars.push_back(&c);
      for (const auto& child : c.children) collect(*child);
    };
    if (window->root) collect(*window->root);
    for (const ControlState* bar : bars) {
      const MenuItemState* menu = FindMenuItem(bar->menus, args[2]);
      if (menu == nullptr) continue;
      const MenuItemState* item = FindMenuItem(menu->items, args[3]);
      if (item == nullptr) continue;
      if (!bar->enabled || !menu->enabled || !item->enabled) {
        *error = "menu item " + Quote(args[3]) + " is disabled";
        return false;
      }
      InputEvent event;
      event.type = Type::kMenuItem;
      event.controlId = item->id;
      return Deliver(Target{window, bar}, event, error);
    }
    *error = "no menu item " + Quote(args[2]) + " " + Quote(args[3]);
    return false;
  }
  if (command == "key") {
    if (!NeedArgs(args, 3, "key WINDOW CHARACTER", error)) return false;
    auto window = FindWindow(args[1], error);
    if (!window) return false;
    if (args[2].size() != 1) {
      *error = "CHARACTER must be one character";
      return false;
    }
    InputEvent event;
    event.type = Type::kShortcut;
    event.key = args[2][0];
    return Deliver(Target{window, nullptr}, event, error);
  }
  if (command == "close") {
    if (!NeedArgs(args, 2, "close WINDOW", error)) return false;
    auto window = FindWindow(args[1], error);
    if (!window) return false;
    if (!window->closable) {
      *error = "the window cannot be closed";
      return false;
    }
    InputEvent event;
    event.type = Type::kClose;
    return Deliver(Target{window, nullptr}, event, error);
  }
  if (command == "resize") {
    if (!NeedArgs(args, 4, "resize WINDOW WIDTH HEIGHT", error)) return false;
    auto window = FindWindow(args[1], error);
    if (!window) return false;
    int width = 0, height = 0;
    if (!ParseInt(args[2], &width) || !ParseInt(args[3], &height) || width < 0 || height < 0 ||
        width > kLargestWindow || height > kLargestWindow) {
      *error = "usage: resize WINDOW WIDTH HEIGHT (0 to " + std::to_string(kLargestWindow) + ")";
      return false;
    }
    if (!window->resizable) {
      *error = "the window cannot be resized";
      return false;
    }
    InputEvent event;
    event.type = Type::kResize;
    event.value = width;
    event.value2 = height;
    event.shownByDisplay = false;
    return Deliver(Target{window, nullptr}, event, error);
  }
  if (command == "focus") {
    if (!NeedArgs(args, 3, "focus WINDOW CONTROL", error)) return false;
    Target target;
    if (!FindControl(args[1], args[2], &target, error)) return false;
    InputEvent event;
    event.type = Type::kFocus;
    event.controlId = target.control->id;
    return Deliver(target, event, error);
  }
  if (command == "alert") {
    if (!NeedArgs(args, 2, "alert BUTTON-LABEL", error)) return false;
    if (!display_.QueueAlertAnswer(args[1])) {
      *error = "the waiting alert has no button " + Quote(args[1]);
      return false;
    }
    WaitIdle(waitLimit);
    return true;
  }
  if (command == "alerts") {
    for (const auto& alert : display_.Alerts()) {
      out << "alert " << Quote(alert.title) << " text=" << Quote(alert.text) << " buttons=";
      for (size_t i = 0; i < alert.buttons.size(); ++i) {
        out << (i ? "," : "") << Quote(alert.buttons[i]);
      }
      if (alert.answer < 0) {
        out << " waiting\n";
      } else {
        out << " answer=" << Quote(alert.buttons[alert.answer]) << "\n";
      }
    }
    return true;
  }
  if (command == "file") {
    if (!NeedArgs(args, 2, "file cancel | file PATH...", error)) return false;
    if (args.size() == 2 && args[1] == "cancel") {
      display_.QueueFilePanelAnswer(std::nullopt);
    } else {
      display_.QueueFilePanelAnswer(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    WaitIdle(waitLimit);
    return true;
  }
  if (command == "quit") {
    if (!ProgramRunning()) {
      *error = "the program is not running";
      return false;
    }
    if (hooks_.quit) hooks_.quit();
    if (!WaitForEnd(quitLimit)) {
      *error = "the program is still running";
      return false;
    }
    return true;
  }
  auto own = commands_.find(command);
  if (own != commands_.end()) {
    return own->second(std::vector<std::string>(args.begin() + 1, args.end()), out, error);
  }
  *error = "unknown command " + Quote(command);
  return false;
}

}  // namespace display
