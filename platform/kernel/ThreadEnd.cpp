#include "platform/kernel/ThreadEnd.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// Never destroyed: threads may still be ending while the process exits.
std::mutex& gHooksMutex = *new std::mutex;
std::vector<void (*)()>& gHooks = *new std::vector<void (*)()>;
// Held while a thread runs the hooks, and taken once more as the process exits, so that a thread
// ending meanwhile has run its hooks whole before the libraries they belong to clean up after
// themselves, or runs none.
std::mutex& gRunMutex = *new std::mutex;
bool gExiting = false;  // guarded by gRunMutex

void StopHooksAtExit() {
  std::lock_guard<std::mutex> lock(gRunMutex);
  gExiting = true;
}

}  // namespace

void RunAtThreadEnd(void (*hook)()) {
  if (hook == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(gHooksMutex);
    if (std::find(gHooks.begin(), gHooks.end(), hook) == gHooks.end()) gHooks.push_back(hook);
  }
  // Handlers run at exit in the reverse order of their adding: added after the library that the
  // first hook belongs to has set itself up, this one runs before that library's own.
  static const bool stopsAtExit = std::atexit(StopHooksAtExit) == 0;
  (void)stopsAtExit;
}

void RunThreadEndHooks() {
  std::lock_guard<std::mutex> run(gRunMutex);
  if (gExiting) return;
  std::vector<void (*)()> hooks;
  {
    std::lock_guard<std::mutex> lock(gHooksMutex);
    hooks = gHooks;
  }
  for (auto hook : hooks) hook();
}

}  // namespace platform
