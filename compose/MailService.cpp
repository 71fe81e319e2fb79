// The mail program runs as a child with its standard input, output and error on pipes. The
// message is written and the child's output read in one poll loop, so that a child that talks
// a lot before reading cannot stall the window; a child that stops reading ends the writing
// with EPIPE, never with SIGPIPE (the signal is blocked on this thread while it writes and any
// pending one is taken away again). The child gets a time limit and is killed after it.
#include "compose/MailService.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "compose/NewArticle.h"

extern char** environ;

namespace {

constexpr size_t kMaxErrorBytes = 4096;
constexpr std::chrono::seconds kMailTimeLimit{120};

// Null stands for the built-in sendmail service. The pointer is not owned, and being atomic it can
// be swapped while another thread reads it.
std::atomic<MailService*> g_service{nullptr};

bool IsExecutable(const std::string& path) {
  struct stat info;
  // A directory can pass the X_OK test too, hence the check for a regular file.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string FindSendmail() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  // The two system directories come last, so a sendmail on the PATH wins. With a PATH of "/bin:.:"
  // the loop tries /bin, skips "." and the empty entry because they are not absolute, then tries
  // /usr/sbin and /usr/lib.
  dirs += ":/usr/sbin:/usr/lib";
  size_t pos = 0;
  while (pos <= dirs.size()) {
    size_t colon = dirs.find(':', pos);
    if (colon == std::string::npos) colon = dirs.size();
    const std::string dir = dirs.substr(pos, colon - pos);
    if (!dir.empty() && dir.front() == '/') {
      const std::string candidate = dir + "/sendmail";
      if (IsExecutable(candidate)) return candidate;
    }
    pos = colon + 1;
  }
  return "";
}

// Blocks SIGPIPE on this thread for as long as it lives, and drops one raised meanwhile.
class PipeSignalBlock {
 public:
  PipeSignalBlock() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~PipeSignalBlock() {
    sigset_t pending;
    sigpending(&pending);
    // The pending signal has to be taken before the old mask returns, or it would be delivered at
    // that moment and by default end the program. If the caller had SIGPIPE blocked already, a
    // pending one may be the caller's and is left alone. The zero timeout keeps sigtimedwait from
    // waiting.
    if (sigismember(&pending, SIGPIPE) && !sigismember(&old_, SIGPIPE)) {
      const timespec zero{0, 0};
      sigtimedwait(&pipe_, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t pipe_;
  sigset_t old_;
};

void CloseIfOpen(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

}  // namespace

std::string FormatMailMessage(const MailFields& f, std::string* refusal) {
  HeaderLines lines("\n");
  lines.Check("From line", f.from);
  lines.Check("To field", f.to);
  lines.Check("Subject", f.subject);
  const bool ascii = IsAscii(f.from) && IsAscii(f.to) && IsAscii(f.subject) && IsAscii(f.body);
  if (!f.from.empty()) {
    lines.Add("From line", "From: ", ascii ? f.from : EncodeFromValue(f.from), !ascii);
  }
  lines.Add("To field", "To: ", f.to);
  lines.Add("Subject", "Subject: ", ascii ? f.subject : EncodeHeaderWords(f.subject), !ascii);
  if (!f.date.empty()) lines.Add("Date", "Date: ", f.date);
  lines.Add("X-Mailer", "X-Mailer: ", kNewsreaderValue);
  std::string out = std::move(lines.Text());
  if (!ascii) {
    out += "MIME-Version: 1.0\n";
    out += "Content-Type: text/plain; charset=UTF-8\n";
    out += "Content-Transfer-Encoding: 8bit\n";
  }
  if (refusal != nullptr) *refusal = lines.Refusal();
  out += "\n";
  for (char c : f.body) {
    if (c != '\r' && c != '\0') out += c;
  }
  if (out.back() != '\n') out += '\n';
  return out;
}

std::vector<std::string> SendmailService::Arguments(bool queue) {
  // With -oi a line holding just a dot does not end the message, which is why FormatMailMessage
  // doubles no dots.
  std::vector<std::string> args = {"-t", "-oi"};
  if (queue) args.push_back("-odq");
  return args;
}

MailResult SendmailService::Submit(std::string_view message, bool queue) {
  MailResult result;
  const std::string program = program_.empty() ? FindSendmail() : program_;
  if (program.empty()) {
    result.errors = "No sendmail program was found.";
    return result;
  }
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  // Close-on-exec keeps the original descriptors out of the child; the copies that dup2 makes on
  // 0, 1 and 2 do not carry the flag.
  if (pipe2(in, O_CLOEXEC) != 0) {
    result.errors = std::strerror(errno);
    return result;
  }
  if (pipe2(out, O_CLOEXEC) != 0) {
    result.errors = std::strerror(errno);
    CloseIfOpen(&in[0]);
    CloseIfOpen(&in[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  // The child starts with the signals at their defaults and nothing blocked.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // The action of SIGKILL and SIGSTOP cannot be set, so they stay out of the set of signals to
  // reset.
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> args = Arguments(queue);
  // These pointers lead into `args` and `name`, which must stay alive and unchanged until
  // posix_spawn has returned.
  std::vector<char*> argv;
  std::string name = "sendmail";
  argv.push_back(name.data());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t child = -1;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The parent must drop the child's ends: with out[1] still open here the read would never see
  // the end of output, and with in[0] open a write would not fail with EPIPE after the child is
  // gone.
  CloseIfOpen(&in[0]);
  CloseIfOpen(&out[1]);
  // posix_spawn returns the error number itself, so errno is not used here.
  if (spawned != 0) {
    CloseIfOpen(&in[1]);
    CloseIfOpen(&out[0]);
    result.errors = std::string("sendmail could not be started: ") + std::strerror(spawned);
    return result;
  }
  result.started = true;

  PipeSignalBlock block;
  // poll reports room for some bytes, not for the whole rest. A blocking write could hang here
  // while the child waits for its own output to be read.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  size_t written = 0;
  // With nothing to write, the loop would never reach the close that follows the last byte, so the
  // child gets its end of input now.
  if (message.empty()) CloseIfOpen(&in[1]);
  const auto deadline = std::chrono::steady_clock::now() + kMailTimeLimit;
  bool timedOut = false;
  while (out[0] >= 0 || in[1] >= 0) {
    // Worked out anew in each round, so the limit holds for the exchange as a whole and not for
    // each wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd fds[2];
    int n = 0;
    int outIndex = -1, inIndex = -1;
    if (out[0] >= 0) {
      fds[n] = {out[0], POLLIN, 0};
      outIndex = n++;
    }
    if (in[1] >= 0) {
      fds[n] = {in[1], POLLOUT, 0};
      inIndex = n++;
    }
    const int ready = poll(fds, n, static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Any event counts, errors included: the write then fails and its errno decides whether the
    // pipe is closed.
    if (inIndex >= 0 && fds[inIndex].revents != 0) {
      const ssize_t w = write(in[1], message.data() + written, message.size() - written);
      if (w > 0) {
        written += static_cast<size_t>(w);
        // Closing the pipe is what tells the child that the message is complete.
        if (written == message.size()) CloseIfOpen(&in[1]);
      } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
        CloseIfOpen(&in[1]);  // the child stopped reading (EPIPE); its status says why
      }
    }
    if (outIndex >= 0 && fds[outIndex].revents != 0) {
      char buffer[1024];
      const ssize_t r = read(out[0], buffer, sizeof buffer);
      if (r > 0) {
        // Output past the limit is still read but dropped, so a talkative child does not block on
        // a full pipe.
        if (result.errors.size() < kMaxErrorBytes) {
          result.errors.append(buffer, std::min(static_cast<size_t>(r),
                                                kMaxErrorBytes - result.errors.size()));
        }
      } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
        CloseIfOpen(&out[0]);
      }
    }
  }
  CloseIfOpen(&in[1]);
  CloseIfOpen(&out[0]);
  if (timedOut) {
    // Must come before waitpid, which would otherwise wait for as long as the child runs.
    kill(child, SIGKILL);
    result.errors += "\nsendmail did not finish in time and was stopped.";
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal has no exit status, so exitCode keeps its -1.
  if (!timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  // An exit status of 0 does not count as delivery when part of the message was never taken.
  if (result.exitCode == 0 && written != message.size()) {
    result.exitCode = -1;
    result.errors += "\nsendmail did not read the whole message.";
  }
  return result;
}

MailService& CurrentMailService() {
  static SendmailService sendmail;
  MailService* set = g_service.load();
  return set != nullptr ? *set : sendmail;
}

void SetMailService(MailService* service) { g_service = service; }
