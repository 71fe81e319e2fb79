#include "tests/support/PlantedPipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "tests/support/TimeScale.h"

PlantedPipe::PlantedPipe(std::string path) : path_(std::move(path)) {
  planted_ = mkfifo(path_.c_str(), 0600) == 0;
}

PlantedPipe::~PlantedPipe() {
  if (planted_) unlink(path_.c_str());
}

bool PlantedPipe::EndsWithoutWaiting(const std::function<void()>& work,
                                     std::chrono::milliseconds limit) {
  std::packaged_task<void()> task(work);
  std::future<void> done = task.get_future();
  std::thread worker(std::move(task));
  const bool inTime = done.wait_for(Scaled(limit)) == std::future_status::ready;
  // A reader waiting in its open is let go by a writer that comes and goes; bounded, since each
  // turn frees whatever open waits at that moment.
  for (int turn = 0;
       turn < 1000 && done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready;
       ++turn) {
    int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) close(fd);
  }
  worker.join();
  return inTime;
}
