/*
 * Drives the program from a text script: it reads commands line by line, acts on the display's
 * windows as a user would, and writes the results as text. Run feeds each line to Execute, which
 * splits it and hands it to Dispatch; a table of built-in commands, or else one added with
 * AddCommand, does the work. Commands that act on a window look up their target in the newest
 * picture, send an input event or a key, and then wait until the program is idle, so that the next
 * line sees the outcome. When the input ends before the program does, EndUnattended asks it to
 * quit until it has ended or time is up.
 */
#include "platform/display/script/ScriptDriver.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <span>
#include <sstream>
#include <string_view>
#include <thread>

#include "platform/display/script/StateFormat.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/kernel/Activity.h"

namespace display {
namespace {

// Taken while the program's static objects are set up, before main: the start of the process as
// near as the program itself can see it.
const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

// "NAME", "NAME#INDEX" or "NAME@LABEL": which of several same-named things is meant.
struct Selector {
  std::string name;
  // Counted from zero, so "List#1" is the second match; left at 0 when no index was given.
  int index = 0;
  std::string label;
  bool byLabel = false;
};

// An '@' is tried before a '#', and the last one in the text counts: "a#1@b" gives the name "a#1"
// and the label "b". Neither splits at the very start, so "#3" is a plain name, and a '#' needs
// digits alone after it: "Row#2" gives index 2, while "Row#2b" stays whole.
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

// Walks the tree depth first, a parent before its children; "NAME#INDEX" counts in this order. The
// pointers lead into the window's picture, so the caller must hold that picture for as long as it
// uses them.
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

// The whole text must be a number: "12" passes, "12x" and "" do not. On failure *value keeps what
// it held.
bool ParseInt(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long parsed = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  *value = static_cast<int>(parsed);
  return true;
}

// The keys `press` names, and the bytes a view gets for them.
struct NamedKey {
  const char* name;
  char byte;
};
constexpr NamedKey kNamedKeys[] = {
    {"Space", B_SPACE},
    {"Backspace", B_BACKSPACE},
    {"Return", B_RETURN},
    {"Escape", B_ESCAPE},
    {"Tab", B_TAB},
    {"Up", B_UP_ARROW},
    {"Down", B_DOWN_ARROW},
    {"Left", B_LEFT_ARROW},
    {"Right", B_RIGHT_ARROW},
    {"Page_Up", B_PAGE_UP},
    {"Page_Down", B_PAGE_DOWN},
    {"Home", B_HOME},
    {"End", B_END},
};

// The byte of a key `press` names: a named key, or a letter or digit as it stands (an upper-case
// letter is typed with Shift). False for anything else.
bool ParseKey(const std::string& text, char* byte) {
  // Named keys must match in full and in case: "Escape" is found, "escape" is not, and being
  // longer than one character it then fails below.
  for (const NamedKey& key : kNamedKeys) {
    if (text == key.name) {
      *byte = key.byte;
      return true;
    }
  }
  // The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
  if (text.size() != 1 || !std::isalnum(static_cast<unsigned char>(text[0]))) return false;
  *byte = text[0];
  return true;
}

// The largest width or height a script may resize a window to.
constexpr int kLargestWindow = 10000;

}  // namespace

ScriptDriver::ScriptDriver(ScriptableDisplay& display, Hooks hooks)
    : display_(display), hooks_(std::move(hooks)) {}

void ScriptDriver::AddCommand(const std::string& name, Command command, std::string usage) {
  // Adding a name again replaces the earlier command. Dispatch searches the built-in table first,
  // so a command added under a built-in name is not reached.
  commands_[name] = ProgramCommand{usage.empty() ? name : std::move(usage), std::move(command)};
}

// Splits at blanks, tabs and carriage returns. A quote opens a quoted argument only at the start
// of a word: ab"c d" gives two arguments, ab"c and d". An argument ends at its closing quote even
// with no blank after it, and "" gives an empty argument, which is how a script passes an empty
// text.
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
      // The line ended inside a quote. Arguments split off so far stay in *args, so the caller
      // must go by the result.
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

// The result is an exit status for the run as a whole: 1 only when the program would not quit in
// time. A failed command writes its error line and the script goes on; it does not change the
// status.
int ScriptDriver::Run(std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) {
    Execute(line, out);
    // A program that has ended reads no more commands: the input need not be closed.
    if (started_.load() && ended_.load()) return 0;
  }
  // Called anew in each round, since a request to quit can itself bring up a new question.
  auto answerWaiting = [this] { AnswerWaitingAlertsWithEscape(display_); };
  if (!EndUnattended(answerWaiting, hooks_, [this] { return !ProgramRunning(); }, quitLimit)) {
    out << "error: the program did not quit" << std::endl;
    return 1;
  }
  return 0;
}

// A negative answer marks an alert that still waits; each of those gets one Escape queued.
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
  // The limit is in microseconds and covers all rounds together, not each one.
  const auto deadline = Clock::now() + std::chrono::microseconds(limit);
  // Goes negative once the deadline has passed, hence the clamp to zero before the idle wait
  // below.
  auto left = [&deadline] {
    return std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
  };
  while (!ended()) {
    if (left() <= 0) return false;
    answerWaiting();
    // The end hook takes the place of quit where there is one; with neither, the rounds only
    // answer alerts and wait.
    if (hooks.end) {
      hooks.end();
    } else if (hooks.quit) {
      hooks.quit();
    }
    // The pause before the next request is cut to the time left, so the last round does not run
    // past the deadline.
    const auto again =
        Clock::now() + std::chrono::microseconds(std::min(left(), ScriptDriver::kQuitAgainAfter));
    while (!ended() && Clock::now() < again) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (ended()) break;
    // The result is not needed: whether the program went idle or the time ran out, the top of the
    // loop decides what comes next.
    platform::WaitUntilIdle(std::max<int64_t>(left(), 0));
  }
  return true;
}

// A blank line or a '#' comment succeeds without output. Any other line ends in exactly one "ok"
// or "error: ..." line, after whatever the command printed, so a reader can tell where each answer
// stops. std::endl flushes, so that a reader at the other end of a pipe gets the answer before it
// sends the next line.
bool ScriptDriver::Execute(const std::string& line, std::ostream& out) {
  std::vector<std::string> args;
  size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos || line[first] == '#') return true;
  std::string error;
  bool ok = false;
  if (!SplitArguments(line, &args)) {
    error = "unclosed quote";
  } else {
    // The line has a character that is not blank, so the split gave at least one argument, and
    // Dispatch relies on that for args[0].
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

// Looks at the flag before the clock, so a program that has already ended counts as ended even
// with a limit of 0.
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
  // Only tried when no title matches the whole text. A selector with a label is left out, since a
  // window is told apart by title and index alone.
  Selector selector = ParseSelector(text);
  if (!window && !selector.byLabel) window = display_.FindWindow(selector.name, selector.index);
  if (!window) *error = "no window " + Quote(text);
  return window;
}

// The target holds the window's picture along with the control, because the control pointer leads
// into that picture. On failure the control is not set, though the window may be.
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
  // With a label the first match is taken. The check below also covers an empty result, where even
  // index 0 is too large.
  size_t index = selector.byLabel ? 0 : static_cast<size_t>(selector.index);
  if (index >= found.size()) {
    *error = "no control " + Quote(controlSelector) + " in " + Quote(windowSelector);
    return false;
  }
  target->control = found[index];
  return true;
}

// The wait makes the next command see what this event caused. Running out of waitLimit is not an
// error here; a script that must know uses "wait", which reports it.
bool ScriptDriver::Deliver(const Target& target, InputEvent event, std::string* error) {
  if (!DeliverInput(target.window->id, std::move(event))) {
    *error = "the window has closed";
    return false;
  }
  WaitIdle(waitLimit);
  return true;
}

// Has the lists of a window draw the rows from first to last, both included, before they are
// printed. The rows arrive in a newer picture, which is returned; controls found in the old one
// must be looked up again by id. When no list took the request, or the window closed meanwhile,
// the old picture comes back, so the result is not null.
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
    // With |= the delivery runs for each list; a short-circuiting || would stop asking after the
    // first that accepted.
    asked |= DeliverInput(window->id, event);
  }
  if (!asked) return window;
  WaitIdle(waitLimit);
  auto newest = display_.Window(window->id);
  return newest ? newest : window;
}

std::span<const ScriptDriver::CommandRow> ScriptDriver::Commands() {
  // Each row holds the command's word, its usage, the least number of arguments and its handler.
  // Dispatch checks that number, so a handler may read that many arguments without checking;
  // optional ones it must check itself.
  static constexpr CommandRow kCommands[] = {
      {"start", "start", 0, &ScriptDriver::Start},
      {"wait", "wait [SECONDS]", 0, &ScriptDriver::Wait},
      {"sleep", "sleep MILLISECONDS (at most 60000)", 1, &ScriptDriver::Sleep},
      {"echo", "echo WORD...", 0, &ScriptDriver::Echo},
      {"elapsed", "elapsed", 0, &ScriptDriver::Elapsed},
      {"windows", "windows", 0, &ScriptDriver::Windows},
      {"print", "print WINDOW", 1, &ScriptDriver::Print},
      {"rows", "rows WINDOW LIST [FIRST [LAST]]", 2, &ScriptDriver::Rows},
      {"click", "click WINDOW CONTROL", 2, &ScriptDriver::ClickOrEnter},
      {"set", "set WINDOW CONTROL VALUE", 3, &ScriptDriver::Set},
      {"type", "type WINDOW CONTROL TEXT", 3, &ScriptDriver::Type},
      {"enter", "enter WINDOW CONTROL", 2, &ScriptDriver::ClickOrEnter},
      {"focus", "focus WINDOW CONTROL", 2, &ScriptDriver::Focus},
      // One usage for the two: the help lists it once.
      {"select", "select|invoke WINDOW LIST ROW", 3, &ScriptDriver::SelectOrInvoke},
      {"invoke", "select|invoke WINDOW LIST ROW", 3, &ScriptDriver::SelectOrInvoke},
      {"menu", "menu WINDOW MENU ITEM", 3, &ScriptDriver::Menu},
      {"key", "key WINDOW CHARACTER", 2, &ScriptDriver::Key},
      {"press", "press WINDOW KEY", 2, &ScriptDriver::Press},
      {"close", "close WINDOW", 1, &ScriptDriver::Close},
      {"resize", "resize WINDOW WIDTH HEIGHT", 3, &ScriptDriver::Resize},
      {"alert", "alert BUTTON-LABEL", 1, &ScriptDriver::Alert},
      {"alerts", "alerts", 0, &ScriptDriver::Alerts},
      {"file", "file cancel | file PATH...", 1, &ScriptDriver::File},
      {"quit", "quit", 0, &ScriptDriver::Quit},
      {"help", "help", 0, &ScriptDriver::Help},
  };
  return kCommands;
}

bool ScriptDriver::Call::Usage(const std::string& more) const {
  return Fail(std::string("usage: ") + row.usage + more);
}

// Returns false, as Usage does through it, so a handler can set its error and leave in one
// statement.
bool ScriptDriver::Call::Fail(std::string reason) const {
  *error = std::move(reason);
  return false;
}

bool ScriptDriver::Dispatch(const std::vector<std::string>& args, std::ostream& out,
                            std::string* error) {
  const std::string& name = args[0];
  for (const CommandRow& row : Commands()) {
    if (name != row.name) continue;
    Call call{row, args, out, error};
    // The command's own word does not count: "rows Main" has one argument where two are needed and
    // gets the usage. Extra arguments are not refused here.
    if (args.size() - 1 < row.arguments) return call.Usage();
    return (this->*row.run)(call);
  }
  auto own = commands_.find(name);
  if (own != commands_.end()) {
    // A command of the program gets its arguments without its own name, unlike the built-in ones,
    // where args[0] is the name.
    return own->second.run(std::vector<std::string>(args.begin() + 1, args.end()), out, error);
  }
  *error = "unknown command " + Quote(name);
  return false;
}

bool ScriptDriver::Start(const Call& call) {
  // The exchange sets the flag and tells its old value in one step, so the start hook runs at most
  // once.
  if (started_.exchange(true)) return call.Fail("already started");
  if (hooks_.start) hooks_.start();
  WaitIdle(waitLimit);
  return true;
}

// Limits are kept in microseconds: "wait 60" becomes 60,000,000. Without a number waitLimit
// applies.
bool ScriptDriver::Wait(const Call& call) {
  int64_t limit = waitLimit;
  if (call.args.size() > 1) {
    int seconds = 0;
    if (!ParseInt(call.args[1], &seconds) || seconds < 0 || seconds > 3600) return call.Usage();
    limit = static_cast<int64_t>(seconds) * 1'000'000;
  }
  if (!WaitIdle(limit)) return call.Fail("still busy after the time limit");
  return true;
}

bool ScriptDriver::Sleep(const Call& call) {
  int ms = 0;
  if (!ParseInt(call.args[1], &ms) || ms < 0 || ms > 60000) return call.Usage();
  // A program that has ended (a signal ended it, say) reads no more commands: nothing is left
  // to wait for.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!(started_.load() && ended_.load()) && std::chrono::steady_clock::now() < until) {
    // Short naps let the end of the program cut the sleep short. The smaller of the two is taken
    // so the last nap does not overshoot: 12 ms is slept as about 5, 5 and 2.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        until - std::chrono::steady_clock::now(), std::chrono::milliseconds(5)));
  }
  return true;
}

// Joins its arguments with single blanks, after quotes and escapes were resolved: echo a "b  c"
// prints a b  c. With no arguments it prints an empty line.
bool ScriptDriver::Echo(const Call& call) {
  for (size_t i = 1; i < call.args.size(); ++i) call.out << (i > 1 ? " " : "") << call.args[i];
  call.out << "\n";
  return true;
}

bool ScriptDriver::Elapsed(const Call& call) {
  // The steady clock is used, so setting the system's time does not disturb the figure.
  auto since = std::chrono::steady_clock::now() - kProgramStart;
  call.out << "elapsed " << std::chrono::duration_cast<std::chrono::microseconds>(since).count()
           << "\n";
  return true;
}

bool ScriptDriver::Windows(const Call& call) {
  for (const auto& window : display_.Windows()) call.out << FormatWindowLine(*window) << "\n";
  return true;
}

bool ScriptDriver::Print(const Call& call) {
  auto window = FindWindow(call.args[1], call.error);
  if (!window) return false;
  // Rows count from zero, so the last one asked for is maxPrintedRows - 1, which matches the
  // number of rows the formatter is given.
  window = PrepareRows(window, 0, maxPrintedRows - 1);
  call.out << FormatWindow(*window, maxPrintedRows);
  return true;
}

bool ScriptDriver::Rows(const Call& call) {
  const auto& args = call.args;
  Target target;
  if (!FindControl(args[1], args[2], &target, call.error)) return false;
  if (target.control->kind != ControlKind::kListView) {
    return call.Fail(Quote(args[2]) + " is not a list");
  }
  int first = 0;
  // Without FIRST and LAST the whole list is meant. An empty list gives 0 to -1, a range with no
  // rows.
  int last = target.control->rows ? target.control->rows->count - 1 : -1;
  if ((args.size() > 3 && !ParseInt(args[3], &first)) ||
      (args.size() > 4 && !ParseInt(args[4], &last))) {
    return call.Usage();
  }
  // Keep the id, not the pointer: PrepareRows may return a newer picture, in which the list is
  // another object or is no longer there.
  uint64_t listId = target.control->id;
  auto window = PrepareRows(target.window, first, last);
  // The qualifier is needed, as the class has a FindControl of its own that takes selectors and
  // would hide this one.
  const ControlState* list = window->root ? display::FindControl(*window->root, listId) : nullptr;
  if (list == nullptr) return call.Fail("the list has gone");
  call.out << FormatRows(*list, first, last, "");
  return true;
}

bool ScriptDriver::ClickOrEnter(const Call& call) {
  Target target;
  if (!FindControl(call.args[1], call.args[2], &target, call.error)) return false;
  // A disabled control is refused here, so the script gets an error instead of an "ok" for an
  // event sent in vain.
  if (!target.control->enabled) return call.Fail(Quote(call.args[2]) + " is disabled");
  InputEvent event;
  // Both commands share this handler, and the word typed picks the event: "enter" commits, as the
  // Enter key does in a text field.
  event.type = call.args[0] == "click" ? InputEvent::Type::kClick : InputEvent::Type::kCommit;
  event.controlId = target.control->id;
  return Deliver(target, event, call.error);
}

bool ScriptDriver::Set(const Call& call) {
  Target target;
  if (!FindControl(call.args[1], call.args[2], &target, call.error)) return false;
  int value = 0;
  if (!ParseInt(call.args[3], &value)) return call.Fail("VALUE must be a number");
  if (!target.control->enabled) return call.Fail(Quote(call.args[2]) + " is disabled");
  InputEvent event;
  event.type = InputEvent::Type::kSetValue;
  event.controlId = target.control->id;
  event.value = value;
  return Deliver(target, event, call.error);
}

// Sends the complete text as one event, not key by key. Only the third argument is taken, so a
// text with blanks needs quotes: type Main Name Ann Lee sends just "Ann".
bool ScriptDriver::Type(const Call& call) {
  Target target;
  if (!FindControl(call.args[1], call.args[2], &target, call.error)) return false;
  if (target.control->kind != ControlKind::kTextControl &&
      target.control->kind != ControlKind::kTextView) {
    return call.Fail(Quote(call.args[2]) + " takes no text");
  }
  InputEvent event;
  event.type = InputEvent::Type::kSetText;
  event.controlId = target.control->id;
  event.text = call.args[3];
  return Deliver(target, event, call.error);
}

bool ScriptDriver::Focus(const Call& call) {
  Target target;
  if (!FindControl(call.args[1], call.args[2], &target, call.error)) return false;
  InputEvent event;
  event.type = InputEvent::Type::kFocus;
  event.controlId = target.control->id;
  return Deliver(target, event, call.error);
}

bool ScriptDriver::SelectOrInvoke(const Call& call) {
  const auto& args = call.args;
  const bool select = args[0] == "select";
  Target target;
  if (!FindControl(args[1], args[2], &target, call.error)) return false;
  int row = 0;
  if (target.control->kind != ControlKind::kListView || !ParseInt(args[3], &row)) {
    return call.Usage();
  }
  int count = target.control->rows ? target.control->rows->count : 0;
  // With three rows, select takes -1 to 2 and invoke 0 to 2. On an empty list only select with -1
  // passes.
  if (row >= count || (row < 0 && !select) || row < -1) return call.Fail("no row " + args[3]);
  InputEvent event;
  event.controlId = target.control->id;
  if (select) {
    event.type = InputEvent::Type::kSelect;
    // Row -1 adds nothing, so the event carries an empty selection.
    if (row >= 0) event.rows.push_back(row);
  } else {
    event.type = InputEvent::Type::kInvokeRow;
    event.value = row;
  }
  return Deliver(target, event, call.error);
}

// Looks through the menu bars in tree order and takes the first that has both the menu and an item
// of that name directly in it. A bar lacking either is passed over, since another may have them.
bool ScriptDriver::Menu(const Call& call) {
  const auto& args = call.args;
  auto window = FindWindow(args[1], call.error);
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
    // The bar, the menu and the item must all be enabled: an enabled item in a disabled menu
    // cannot be chosen.
    if (!bar->enabled || !menu->enabled || !item->enabled) {
      return call.Fail("menu item " + Quote(args[3]) + " is disabled");
    }
    InputEvent event;
    event.type = InputEvent::Type::kMenuItem;
    // The event names the item, not the bar; the bar only fills the target.
    event.controlId = item->id;
    return Deliver(Target{window, bar}, event, call.error);
  }
  return call.Fail("no menu item " + Quote(args[2]) + " " + Quote(args[3]));
}

bool ScriptDriver::Key(const Call& call) {
  auto window = FindWindow(call.args[1], call.error);
  if (!window) return false;
  // Counts bytes, so a letter that takes several bytes in UTF-8 is refused.
  if (call.args[2].size() != 1) return call.Fail("CHARACTER must be one character");
  // True sends the character as a menu shortcut, which a Qt window types with Ctrl held; Press
  // passes false for a plain key.
  return PressKey(*window, call.args[2][0], true, call.error);
}

bool ScriptDriver::Press(const Call& call) {
  auto window = FindWindow(call.args[1], call.error);
  if (!window) return false;
  char key = 0;
  if (!ParseKey(call.args[2], &key)) {
    std::string names;
    // The list comes from the table itself, so a key added there shows up in this message too.
    for (const NamedKey& named : kNamedKeys) names += std::string(named.name) + ", ";
    return call.Fail("no key " + Quote(call.args[2]) + ": KEY is one of " + names +
                     "or a letter or digit");
  }
  return PressKey(*window, key, false, call.error);
}

// Unlike Deliver, this goes through the display, which decides where the key lands: a Qt window
// offers it to shortcuts first and then to the widget with the focus.
bool ScriptDriver::PressKey(const WindowState& window, char key, bool command, std::string* error) {
  if (!display_.PressKey(window.id, key, command)) {
    *error = "the window has closed";
    return false;
  }
  WaitIdle(waitLimit);
  return true;
}

bool ScriptDriver::Close(const Call& call) {
  auto window = FindWindow(call.args[1], call.error);
  if (!window) return false;
  if (!window->closable) return call.Fail("the window cannot be closed");
  InputEvent event;
  event.type = InputEvent::Type::kClose;
  // No control is involved, hence the null. An "ok" means the request was delivered; the program
  // may still keep the window open.
  return Deliver(Target{window, nullptr}, event, call.error);
}

bool ScriptDriver::Resize(const Call& call) {
  auto window = FindWindow(call.args[1], call.error);
  if (!window) return false;
  int width = 0, height = 0;
  if (!ParseInt(call.args[2], &width) || !ParseInt(call.args[3], &height) || width < 0 ||
      height < 0 || width > kLargestWindow || height > kLargestWindow) {
    return call.Usage(" (0 to " + std::to_string(kLargestWindow) + ")");
  }
  if (!window->resizable) return call.Fail("the window cannot be resized");
  InputEvent event;
  event.type = InputEvent::Type::kResize;
  // In the window's own measure, one less than the pixels: a width of 590 is 591 pixels on the
  // screen.
  event.value = width;
  event.value2 = height;
  // A Qt window sets this to true when the user has resized it, as the screen then shows the new
  // size already. Here nothing on the screen has changed yet.
  event.shownByDisplay = false;
  return Deliver(Target{window, nullptr}, event, call.error);
}

// The label must be that of a button on the alert that waits; "<escape>" stands for the Escape
// key.
bool ScriptDriver::Alert(const Call& call) {
  if (!display_.QueueAlertAnswer(call.args[1])) {
    return call.Fail("the waiting alert has no button " + Quote(call.args[1]));
  }
  WaitIdle(waitLimit);
  return true;
}

bool ScriptDriver::Alerts(const Call& call) {
  for (const auto& alert : display_.Alerts()) {
    call.out << "alert " << Quote(alert.title) << " text=" << Quote(alert.text) << " buttons=";
    for (size_t i = 0; i < alert.buttons.size(); ++i) {
      call.out << (i ? "," : "") << Quote(alert.buttons[i]);
    }
    // Must be tested before the answer is used below, where it is an index into the buttons.
    if (alert.answer < 0) {
      call.out << " waiting\n";
    } else {
      call.out << " answer=" << Quote(alert.buttons[alert.answer]) << "\n";
    }
  }
  return true;
}

bool ScriptDriver::File(const Call& call) {
  const auto& args = call.args;
  // Only the single word "cancel" cancels the panel. A file of that name can be given as "file
  // ./cancel", and "file cancel b" chooses two paths.
  if (args.size() == 2 && args[1] == "cancel") {
    display_.QueueFilePanelAnswer(std::nullopt);
  } else {
    display_.QueueFilePanelAnswer(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  WaitIdle(waitLimit);
  return true;
}

// Asks once and waits up to quitLimit, without answering alerts or asking again as EndUnattended
// does. If the program refuses, the command fails and the script goes on.
bool ScriptDriver::Quit(const Call& call) {
  if (!ProgramRunning()) return call.Fail("the program is not running");
  if (hooks_.quit) hooks_.quit();
  if (!WaitForEnd(quitLimit)) return call.Fail("the program is still running");
  return true;
}

bool ScriptDriver::Help(const Call& call) {
  const char* previous = "";
  for (const CommandRow& row : Commands()) {
    // Compares only with the row before, by content, so rows that share a usage must stand next to
    // each other in the table to be listed once.
    if (std::string_view(row.usage) != previous) call.out << row.usage << "\n";
    previous = row.usage;
  }
  for (const auto& [name, command] : commands_) call.out << command.usage << "\n";
  return true;
}

}  // namespace display
