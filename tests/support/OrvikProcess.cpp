/*
 * Spawns the program with pipes on its three standard streams and feeds it the script.
 * WaitForOutput gathers standard output in outputSoFar_, and Finish starts from that text, then
 * reads both output pipes to their end and reaps the process. Ended, Kill and Finish share pid_,
 * reaped_ and status_, and they all wait for the process through Reap, which does nothing once
 * reaped_ is set.
 */
#include "tests/support/OrvikProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace {

// Makes one read per call. End of file or a real error clears `open`; EINTR and EAGAIN leave it
// set, so the caller polls again.
void Drain(int fd, std::string* into, bool* open) {
  char buffer[4096];
  ssize_t got = read(fd, buffer, sizeof buffer);
  if (got > 0) {
    into->append(buffer, static_cast<size_t>(got));
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    *open = false;
  }
}

}  // namespace

OrvikChild::OrvikChild(const std::string& script, const std::string& home,
                       const std::vector<std::string>& extraArgs, Input input) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0) return;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  if (pipe(err) != 0) {
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    return;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // The child must not keep the pipe ends it was copied from: holding in[1], it would never see
  // the end of its own input.
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
    posix_spawn_file_actions_addclose(&actions, fd);
  }

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    // The inherited HOME is left out because a lookup would find it before the one appended below.
    if (std::strncmp(*e, "HOME=", 5) != 0) env.emplace_back(*e);
  }
  env.push_back("HOME=" + home);
  // Pointers are taken only when `env` is complete, since a growing vector moves its strings.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> args = {ORVIK_BINARY, "--headless"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  int spawned = posix_spawn(&pid, ORVIK_BINARY, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up the child's ends. With out[1] or err[1] still open here, the pipes would
  // never report their end and Finish would run to its time limit.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    close(err[0]);
    return;
  }
  pid_ = pid;
  out_ = out[0];
  err_ = err[0];

  // Writing to a child that has died now fails with EPIPE, and Send returns false, instead of the
  // signal ending the test process. The setting holds for the whole process.
  signal(SIGPIPE, SIG_IGN);
  in_ = in[1];
  Send(script);
  if (input == Input::kClosed) CloseInput();
}

OrvikChild::~OrvikChild() {
  Kill();
  CloseInput();
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

bool OrvikChild::Send(const std::string& text) {
  size_t written = 0;
  // A pipe may take only part of the text, so writing goes on from `written`. With the input
  // closed, any text but an empty one gives false.
  while (in_ >= 0 && written < text.size()) {
    ssize_t n = write(in_, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  return written == text.size();
}

void OrvikChild::CloseInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

bool OrvikChild::Signal(int signal) {
  // Asking first keeps the signal from a process id that has been reaped and may belong to another
  // process by now.
  if (Ended()) return false;
  return kill(pid_, signal) == 0;
}

bool OrvikChild::WaitForOutput(const std::string& text, int timeLimitSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
  bool open = out_ >= 0;
  // Text read by an earlier call counts too, and is found without reading again, even with a time
  // limit of 0.
  while (outputSoFar_.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (!open || left.count() <= 0) return false;
    pollfd fd = {out_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(std::min<int64_t>(left.count(), 200))) > 0) {
      Drain(out_, &outputSoFar_, &open);
    }
  }
  return true;
}

void OrvikChild::Reap(int options) {
  if (pid_ <= 0 || reaped_) return;
  pid_t got;
  do {
    got = waitpid(pid_, &status_, options);
  } while (got < 0 && errno == EINTR);
  // With WNOHANG, waitpid gives 0 while the child runs, and reaped_ stays false. ECHILD means that
  // there is nothing left to wait for.
  if (got == pid_ || (got < 0 && errno == ECHILD)) reaped_ = true;
}

bool OrvikChild::Ended() {
  Reap(WNOHANG);
  return pid_ <= 0 || reaped_;
}

void OrvikChild::Kill() {
  if (pid_ <= 0 || reaped_) return;
  kill(pid_, SIGKILL);
  Reap(0);
}

OrvikRun OrvikChild::Finish(int timeLimitSeconds) {
  OrvikRun run;
  if (!Started()) return run;
  run.output = outputSoFar_;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
  bool outOpen = out_ >= 0, errOpen = err_ >= 0;
  while (outOpen || errOpen) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timedOut = true;
      Kill();
      break;
    }
    // poll skips a negative descriptor, so a stream that has ended no longer wakes the loop while
    // the other is still read.
    pollfd fds[2] = {{outOpen ? out_ : -1, POLLIN, 0}, {errOpen ? err_ : -1, POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(std::min<int64_t>(left.count(), 200))) < 0) continue;
    // A hang-up may come without POLLIN; it still needs the read that returns 0, or the stream
    // would never count as ended.
    if (outOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
      Drain(out_, &run.output, &outOpen);
    if (errOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
      Drain(err_, &run.errors, &errOpen);
  }
  Reap(0);
  if (!run.timedOut && reaped_ && WIFEXITED(status_)) run.exitStatus = WEXITSTATUS(status_);
  return run;
}

OrvikRun RunOrvikScript(const std::string& script, const std::string& home, int timeLimitSeconds,
                        const std::vector<std::string>& extraArgs) {
  OrvikChild child(script, home, extraArgs);
  return child.Finish(timeLimitSeconds);
}
