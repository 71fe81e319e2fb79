#include "platform/kernel/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

constexpr int kWatched[] = {SIGTERM, SIGINT};
// Written by the destructor: the watcher's thread ends.
constexpr unsigned char kStop = 0;

// One watcher per process: the handler reaches its pipe through these.
int pipeRead = -1;
int pipeWrite = -1;
struct sigaction formerActions[sizeof kWatched / sizeof kWatched[0]];

// Only what is safe in a signal handler: one write, errno kept. A full pipe drops the byte,
// which loses nothing (the program is already being asked to end).
void Note(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  ssize_t ignored = write(pipeWrite, &number, 1);
  (void)ignored;
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal)
    : onSignal_(std::move(onSignal)) {
  if (pipeWrite >= 0) return;  // another watcher is there
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  fcntl(ends[1], F_SETFL, O_NONBLOCK);
  pipeRead = ends[0];
  pipeWrite = ends[1];
  watcher_ = std::thread([this, fd = ends[0]] {
    while (true) {
      unsigned char number = kStop;
      ssize_t got = read(fd, &number, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got != 1 || number == kStop) return;
      onSignal_(number);
    }
  });
  struct sigaction action = {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls elsewhere go on as if nothing had happened.
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < sizeof kWatched / sizeof kWatched[0]; ++i) {
    sigaction(kWatched[i], &action, &formerActions[i]);
  }
}

TerminationSignals::~TerminationSignals() {
  if (!watcher_.joinable()) return;
  for (size_t i = 0; i < sizeof kWatched / sizeof kWatched[0]; ++i) {
    sigaction(kWatched[i], &formerActions[i], nullptr);
  }
  // The stop byte may have to wait behind signals not yet read: the pipe is blocking for it.
  fcntl(pipeWrite, F_SETFL, 0);
  ssize_t ignored = write(pipeWrite, &kStop, 1);
  (void)ignored;
  watcher_.join();
  close(pipeRead);
  close(pipeWrite);
  pipeRead = pipeWrite = -1;
}

}  // namespace platform
