/*
 * The gate stays open once opened, so a Wait that starts after Open returns at once.
 */
#include "tests/support/Gate.h"

#include <chrono>

void Gate::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = true;
  opened_.notify_all();
}

bool Gate::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  return opened_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
}
