// Drives the program through the headless display from a script: one command per line,
// arguments separated by blanks, double quotes around arguments with blanks. Every command
// answers "ok" or "error: REASON" on a line of its own; printing commands print their lines
// first. The commands are listed in the README, and by the command "help".
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/display/Input.h"
#include "platform/display/Scriptable.h"

namespace display {

class ScriptDriver {
 public:
  struct Hooks {
    std::function<void()> start;  // starts the program (returns at once)
    std::function<void()> quit;   // asks the program to quit (returns at once)
    // Asks the program to quit with nobody there to answer its questions (the input has ended);
    // `quit` when not given. Returns at once.
    std::function<void()> end;
  };
  // A command of the program's own: prints to `out`; false with `error` set on failure.
  using Command = std::function<bool(const std::vector<std::string>& args, std::ostream& out,
                                     std::string* error)>;

  ScriptDriver(ScriptableDisplay& display, Hooks hooks);

  // Adds a command of the program's own; "help" lists it by `usage`, or by its name when
  // `usage` is empty. The driver's own commands come first: one of the same name is never run.
  void AddCommand(const std::string& name, Command command, std::string usage = {});
  // Runs the lines of `in` until they end or a command has ended the program; then ends the
  // program if it still runs, answering every alert left waiting with Escape. Returns the exit
  // status for the process: 0 unless the program could not be ended.
  int Run(std::istream& in, std::ostream& out);
  // Runs one line; false when it answered with an error.
  bool Execute(const std::string& line, std::ostream& out);
  // Called when the program's application has returned from its loop.
  void ProgramEnded();
  bool ProgramRunning() const { return started_.load() && !ended_.load(); }

  // Splits a line into arguments; false when a quote is not closed.
  static bool SplitArguments(const std::string& line, std::vector<std::string>* args);

  // Time limits, in microseconds.
  static constexpr int64_t kQuitLimit = 15'000'000;
  int64_t waitLimit = 10'000'000;
  int64_t quitLimit = kQuitLimit;
  // When the input has ended: how long the driver waits for the end before it asks again.
  static constexpr int64_t kQuitAgainAfter = 1'000'000;
  int maxPrintedRows = 200;

 private:
  struct Target {
    std::shared_ptr<const WindowState> window;
    const ControlState* control = nullptr;
  };

  struct CommandRow;
  // One command as it is run: its line split into arguments (the command's name first), where it
  // prints, and where it says what went wrong.
  struct Call {
    const CommandRow& row;
    const std::vector<std::string>& args;
    std::ostream& out;
    std::string* error;
    // Answers with the command's usage, `more` after it; false.
    bool Usage(const std::string& more = {}) const;
    // Answers with `reason`; false.
    bool Fail(std::string reason) const;
  };
  // A command of the driver's own: its name, its usage (the help's line, and the answer when it
  // is given too few arguments), the fewest arguments it takes after its name (it ignores any
  // beyond those it reads), and what it does.
  struct CommandRow {
    const char* name;
    const char* usage;
    size_t arguments;
    bool (ScriptDriver::*run)(const Call& call);
  };
  // The driver's commands, in the order the help lists them.
  static std::span<const CommandRow> Commands();

  // Looks the command up, checks that it has its arguments, and runs it.
  bool Dispatch(const std::vector<std::string>& args, std::ostream& out, std::string* error);

  bool Start(const Call& call);
  bool Wait(const Call& call);
  bool Sleep(const Call& call);
  bool Echo(const Call& call);
  bool Elapsed(const Call& call);
  bool Windows(const Call& call);
  bool Print(const Call& call);
  bool Rows(const Call& call);
  bool ClickOrEnter(const Call& call);
  bool Set(const Call& call);
  bool Type(const Call& call);
  bool Focus(const Call& call);
  bool SelectOrInvoke(const Call& call);
  bool Menu(const Call& call);
  bool Key(const Call& call);
  bool Press(const Call& call);
  bool Close(const Call& call);
  bool Resize(const Call& call);
  bool Alert(const Call& call);
  bool Alerts(const Call& call);
  bool File(const Call& call);
  bool Quit(const Call& call);
  bool Help(const Call& call);

  std::shared_ptr<const WindowState> FindWindow(const std::string& selector, std::string* error) const;
  bool FindControl(const std::string& windowSelector, const std::string& controlSelector, Target* target,
                   std::string* error) const;
  bool Deliver(const Target& target, InputEvent event, std::string* error);
  // Presses the key in the window through the display, as its keyboard would (`command`: with
  // the command key), and waits until the program is idle.
  bool PressKey(const WindowState& window, char key, bool command, std::string* error);
  // Draws the rows about to be printed and returns the window's newest picture.
  std::shared_ptr<const WindowState> PrepareRows(std::shared_ptr<const WindowState> window,
                                                 int first, int last);
  bool WaitIdle(int64_t limit);
  bool WaitForEnd(int64_t limit);

  ScriptableDisplay& display_;
  Hooks hooks_;
  struct ProgramCommand {
    std::string usage;
    Command run;
  };
  std::map<std::string, ProgramCommand> commands_;
  std::atomic<bool> started_{false};
  std::atomic<bool> ended_{false};
};

// Answers every alert of `display` still waiting as the Escape key does.
void AnswerWaitingAlertsWithEscape(ScriptableDisplay& display);

// Ends a running program with nobody there to answer it, as a script's end does:
// `answerWaiting` answers every alert left waiting (with Escape) and `hooks.end` (`quit` when
// not given) asks the program to quit, again whenever it has not ended within kQuitAgainAfter
// and has gone idle, until `ended` says it has ended (true) or `limit` microseconds have passed
// (false).
bool EndUnattended(const std::function<void()>& answerWaiting, const ScriptDriver::Hooks& hooks,
                   const std::function<bool()>& ended, int64_t limit);

}  // namespace display
