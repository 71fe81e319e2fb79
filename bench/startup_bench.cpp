// Start-up time as a user waits for it: from spawning the process to its main window standing
// idle, every looper and worker done (on Qt also drawn on the screen). Four cases: the headless
// display or Qt on an X display (an Xvfb the benchmark starts for itself), each with no data
// directory or with a configured server on loopback (a scripted server that answers the start-up
// job's greeting, MODE READER, LIST and NEWGROUPS, and says goodbye to QUIT as a real server
// does). Each run is a fresh process on a fresh home directory, and each repetition is one run:
// the time counted is far shorter than a run takes, so a count chosen from it would run for
// hours. Beside the time, `inside_ms` is what the program's own `elapsed` command counts from
// its static initialisation (the difference is loading the program and its libraries), and
// `quit_ms` the time from that report to the process's end.
//
//   build/startup_bench --benchmark_repetitions=15 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/SettingsFile.h"
#include "platform/storage/ScratchDirectory.h"
#include "tests/support/ScriptedServer.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kRunLimit{60};

// Spawns `argv` with standard output (and, when `err` is given, standard error) on pipes and the
// environment changed by `set` ("NAME=value" replaces NAME; "NAME=" alone removes it). -1 when
// it could not be started.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& set, int* out,
            int* err = nullptr, int keepFd = -1) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    bool replaced = false;
    for (const std::string& s : set) {
      replaced |= std::strncmp(*e, s.c_str(), s.find('=') + 1) == 0;
    }
    if (!replaced) env.emplace_back(*e);
  }
  for (const std::string& s : set) {
    if (s.back() != '=') env.push_back(s);
  }
  std::vector<char*> envp, args;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argCopy = argv;
  for (std::string& a : argCopy) args.push_back(a.data());
  args.push_back(nullptr);

  int outPipe[2], errPipe[2] = {-1, -1};
  if (pipe2(outPipe, O_CLOEXEC) != 0) return -1;
  if (err != nullptr && pipe2(errPipe, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  if (err != nullptr) {
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  if (keepFd >= 0) posix_spawn_file_actions_adddup2(&actions, keepFd, keepFd);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  if (errPipe[1] >= 0) close(errPipe[1]);
  *out = outPipe[0];
  if (err != nullptr) *err = errPipe[0];
  return pid;
}

// Reads `fd` into `text` until `done` says so, the pipe closes or `deadline` passes.
template <typename Done>
bool ReadUntil(int fd, std::string* text, Clock::time_point deadline, Done done) {
  char buffer[4096];
  while (!done(*text)) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 200))) <= 0) continue;
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return done(*text);
    text->append(buffer, static_cast<size_t>(got));
  }
  return true;
}

// An X server of our own for the Qt cases, started once and ended when the benchmark ends.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int ready[2];  // Xvfb writes its display number here once it takes connections
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    int out = -1;
    pid_ = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                  "1280x1024x24", "-nolisten", "tcp"},
                 {}, &out, nullptr, ready[1]);
    close(ready[1]);
    std::string number;
    if (pid_ > 0) {
      ReadUntil(ready[0], &number, Clock::now() + std::chrono::seconds(20),
                [](const std::string& t) { return t.find('\n') != std::string::npos; });
    }
    close(ready[0]);
    if (out >= 0) close(out);
    if (!number.empty() && number.back() == '\n') name_ = ":" + number.substr(0, number.size() - 1);
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // ":N", or "" when Xvfb did not start.
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

VirtualDisplay& Display() {
  static VirtualDisplay display;
  return display;
}

// What a server says to the start-up job: greeting, reader mode, a list of three groups, and no
// new groups since; then goodbye when the program quits.
std::vector<ScriptStep> StartupConversation() {
  return {
      script::SendLine("200 bench server ready"),
      script::Expect("MODE READER"),
      script::SendLine("200 ok"),
      script::Expect("LIST"),
      script::Send("215 list follows\r\nmisc.test 0000000010 0000000001 y\r\n"
                   "local.bench 0000100000 0000000001 y\r\nalt.quiet 0000000000 0000000001 n\r\n"
                   ".\r\n"),
      script::Expect("NEWGROUPS *"),
      script::Send("231 new groups follow\r\n.\r\n"),
      script::Expect("QUIT", std::chrono::seconds(30)),
      script::SendLine("205 bye")};
}

struct Run {
  double toIdle = -1;  // seconds from the spawn to the program's report of its idle main window
  double inside = -1;  // seconds the program itself counted up to that report
  double quit = -1;    // seconds from that report to the end of the process
  std::string error;
};

// One start of the program on a fresh home directory, up to its idle main window; then it quits.
Run StartOnce(bool qt, bool server) {
  Run run;
  ScratchDirectory home;
  std::unique_ptr<ScriptedServer> news;
  if (server) {
    news = std::make_unique<ScriptedServer>(StartupConversation());
    SettingsRecord settings;
    settings.NewsServer = news->Address();
    mkdir(home.Sub("orvik").c_str(), 0700);
    if (!news->Listening() || !home.Write("orvik/.orvikConfig", FormatSettingsFile(settings))) {
      run.error = "cannot set up the server";
      return run;
    }
  }
  // On Qt the screenshot waits until the window is on the screen with its rows drawn.
  std::string script = "start\nwait 30\n";
  if (qt) script += "screenshot Orvik " + home.Sub("shown.png") + "\n";
  script += "elapsed\nquit\n";
  if (home.Path().empty() || !home.Write("script", script)) {
    run.error = "cannot make a home directory";
    return run;
  }
  std::vector<std::string> args = {ORVIK_BINARY, "--script", home.Sub("script")};
  if (!qt) args.insert(args.begin() + 1, "--headless");
  std::vector<std::string> env = {"HOME=" + home.Path()};
  if (qt) {
    env.push_back("DISPLAY=" + Display().Name());
    env.push_back("QT_QPA_PLATFORM=xcb");
  } else {
    env.push_back("DISPLAY=");
  }

  int out = -1, err = -1;
  const Clock::time_point spawned = Clock::now();
  pid_t pid = Spawn(args, env, &out, &err);
  if (pid <= 0) {
    run.error = "cannot start orvik";
    return run;
  }
  std::string output, errors;
  const Clock::time_point deadline = spawned + kRunLimit;
  bool reported = ReadUntil(out, &output, deadline, [](const std::string& t) {
    size_t at = t.find("elapsed ");
    return at != std::string::npos && t.find('\n', at) != std::string::npos;
  });
  const Clock::time_point idle = Clock::now();
  ReadUntil(out, &output, deadline, [](const std::string&) { return false; });
  const Clock::time_point ended = Clock::now();
  ReadUntil(err, &errors, Clock::now() + std::chrono::seconds(1),
            [](const std::string&) { return false; });
  close(out);
  close(err);
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  if (!reported || output.find("error:") != std::string::npos || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    run.error = "orvik failed: " + output + errors;
    return run;
  }
  if (news && !news->Errors().empty()) {
    run.error = "the start-up conversation went otherwise: " + news->Errors().front();
    return run;
  }
  run.toIdle = std::chrono::duration<double>(idle - spawned).count();
  run.inside = std::stoll(output.substr(output.find("elapsed ") + 8)) / 1e6;
  run.quit = std::chrono::duration<double>(ended - idle).count();
  return run;
}

void BM_StartupToIdleMainWindow(benchmark::State& state) {
  const bool qt = state.range(0) != 0;
  const bool server = state.range(1) != 0;
  if (qt && Display().Name().empty()) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  double inside = 0;
  double quit = 0;
  for (auto _ : state) {
    Run run = StartOnce(qt, server);
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      break;
    }
    state.SetIterationTime(run.toIdle);
    inside += run.inside;
    quit += run.quit;
  }
  state.counters["inside_ms"] =
      benchmark::Counter(inside * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["quit_ms"] = benchmark::Counter(quit * 1e3, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_StartupToIdleMainWindow)
    ->ArgNames({"qt", "server"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
