#include "platform/kernel/ThreadEnd.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// Never destroyed: threads may still be ending while the process exits.
std::mutex& gHooksMutex = *new std::mutex;
std::vector<void (*)()>& gHooks = *new std::vector<void (*)()>;

}  // namespace

void RunAtThreadEnd(void (*hook)()) {
  if (hook == nullptr) return;
  std::lock_guard<std::mutex> lock(gHooksMutex);
  if (std::find(gHooks.begin(), gHooks.end(), hook) == gHooks.end()) gHooks.push_back(hook);
}

void RunThreadEndHooks() {
  std::vector<void (*)()> hooks;
  {
    std::lock_guard<std::mutex> lock(gHooksMutex);
    hooks = gHooks;
  }
  for (auto hook : hooks) hook();
}

}  // namespace platform
