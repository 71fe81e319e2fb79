#include "platform/display/Backend.h"

#include <atomic>

#include "platform/kernel/Activity.h"

namespace display {
namespace {
std::atomic<Backend*> gBackend{nullptr};
}  // namespace

Backend* CurrentBackend() { return gBackend.load(); }
void SetBackend(Backend* backend) { gBackend.store(backend); }

void AlertRequest::Answer(int32_t button) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (answer_) return;
    answer_ = button;
    // The asker is busy again from the moment it has its answer, before it even wakes, so that
    // a wait for idleness that follows the answer also waits for what the asker does with it.
    if (askerIdle_) {
      platform::BeginActivity();
      askerIdle_ = false;
    }
  }
  answered_.notify_all();
  if (onAnswer) onAnswer(button);
}

bool AlertRequest::Answered() {
  std::lock_guard<std::mutex> lock(mutex_);
  return answer_.has_value();
}

int32_t AlertRequest::WaitForAnswer() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!answer_) {
    // The asker waits for the user; the program counts as idle meanwhile.
    if (platform::ThreadIsActive()) {
      askerIdle_ = true;
      platform::EndActivity();
    }
    answered_.wait(lock, [this] { return answer_.has_value(); });
  }
  return *answer_;
}

void FilePanelRequest::Answer(Paths paths) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (done_) return;
    done_ = true;
  }
  if (onAnswer) onAnswer(std::move(paths));
}

}  // namespace display
