// Tells a value the program set apart from the program echoing what the user did. A widget that
// changes at once under the user's hands (a field being typed into, a list scrolled) sends each
// new value to its window; the pictures that follow carry those values back, some of them
// already overtaken by newer input. Applying them would throw away what the user typed since.
#pragma once

#include <algorithm>
#include <deque>

namespace display {

template <typename T>
class EchoFilter {
 public:
  // The widget handed `value` to the window.
  void Sent(T value) {
    pending_.push_back(std::move(value));
    if (pending_.size() > kMaxPending) pending_.pop_front();
  }

  // Whether a picture's `value` should be put into the widget: not when the program left it as
  // it was in the last picture, nor when it only echoes input the widget has already shown.
  bool ShouldApply(const T& value) {
    if (known_ && value == last_) return false;
    known_ = true;
    last_ = value;
    auto echo = std::find(pending_.begin(), pending_.end(), value);
    if (echo != pending_.end()) {
      pending_.erase(pending_.begin(), echo + 1);
      return false;
    }
    pending_.clear();
    return true;
  }

  // Forgets everything: the next picture's value is applied.
  void Reset() {
    known_ = false;
    pending_.clear();
  }

 private:
  static constexpr size_t kMaxPending = 64;
  std::deque<T> pending_;
  T last_{};
  bool known_ = false;
};

}  // namespace display
