// The rows of a thread list on their way from the thread that finds them to the thread that
// makes list items of them, a batch at a time and in order.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "threads/ThreadBuilder.h"

class RowBatches {
 public:
  // The finding thread's side: the next batch, and the end after the last.
  void Put(std::vector<ThreadRow> batch);
  void End();
  // The other side: waits for the next batch; false once the last has been taken.
  bool Take(std::vector<ThreadRow>* batch);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<ThreadRow>> ready_;
  bool ended_ = false;
};
