/*
 * Passes batches through a mutex-guarded queue, first in, first out; End just sets a flag and
 * wakes the taker, so Take still hands out the batches waiting before it returns false.
 */
#include "threads/RowBatches.h"

#include <utility>

void RowBatches::Put(std::vector<ThreadRow> batch) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.push_back(std::move(batch));
  }
  changed_.notify_one();
}

void RowBatches::End() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
  }
  changed_.notify_one();
}

bool RowBatches::Take(std::vector<ThreadRow>* batch) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
  if (ready_.empty()) return false;
  *batch = std::move(ready_.front());
  ready_.pop_front();
  return true;
}
