#include "platform/kernel/TerminationSignals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

class SignalsSeen {
 public:
  void Add(int signal) {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.push_back(signal);
    changed_.notify_all();
  }
  // The signals seen once `count` have come, or after 10 seconds.
  std::vector<int> WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return seen_.size() >= count; });
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> seen_;
};

// SIGTERM and SIGINT ended the process at once, whatever it was doing. Watched, each comes to
// the program's callback in turn, and the former actions are back when the watcher goes.
TEST(TerminationSignalsTest, EachSignalReachesTheCallbackAndTheFormerActionsComeBack) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before[2];
  ASSERT_EQ(sigaction(SIGTERM, &ignore, &before[0]), 0);
  ASSERT_EQ(sigaction(SIGINT, &ignore, &before[1]), 0);
  SignalsSeen seen;
  {
    platform::TerminationSignals signals([&seen](int signal) { seen.Add(signal); });
    ASSERT_TRUE(signals.Watching());
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_EQ(raise(SIGINT), 0);
    EXPECT_EQ(seen.WaitFor(2), (std::vector<int>{SIGTERM, SIGINT}));
  }
  for (int signal : {SIGTERM, SIGINT}) {
    struct sigaction now = {};
    ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN) << signal;
  }
  sigaction(SIGTERM, &before[0], nullptr);
  sigaction(SIGINT, &before[1], nullptr);
}

}  // namespace
