/*
 * Runs a function in a forked child with a file size limit and brings its string back through a
 * pipe, so the limit never applies to the caller.
 */
#include "tests/support/FileSizeLimit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

std::string UnderFileSizeLimit(off_t bytes, const std::function<std::string()>& run) {
  int result[2];
  if (pipe(result) != 0) return "child failed";
  const pid_t child = fork();
  if (child < 0) {
    close(result[0]);
    close(result[1]);
    return "child failed";
  }
  if (child == 0) {
    close(result[0]);
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string said = run();
    (void)!write(result[1], said.data(), said.size());
    // _exit skips the exit handlers and the stdio buffers inherited from the parent, which would
    // otherwise be run or flushed twice.
    _exit(0);
  }
  // With its own write end open the parent would never see end of file. It reads to the end before
  // waitpid, since a child with a long result blocks on a full pipe.
  close(result[1]);
  std::string said;
  char buffer[512];
  for (ssize_t got; (got = read(result[0], buffer, sizeof buffer)) > 0;) {
    said.append(buffer, static_cast<size_t>(got));
  }
  close(result[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "child failed";
  }
  return said;
}
