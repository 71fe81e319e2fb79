// A script read from a file descriptor (standard input, or a script file) that can be cut short
// from another thread: once interrupted, the reader sees the end of the script at its next read,
// also when it is waiting for a line that has not come.
#pragma once

#include <atomic>
#include <cstddef>
#include <istream>
#include <streambuf>

namespace display {

class ScriptInput : public std::streambuf {
 public:
  // Reads from `fd`, which stays the caller's (it is not closed).
  explicit ScriptInput(int fd);
  ~ScriptInput() override;
  ScriptInput(const ScriptInput&) = delete;
  ScriptInput& operator=(const ScriptInput&) = delete;

  // Ends the script: what is not yet read is never read. Any thread may call it.
  void Interrupt();
  // The stream to hand the script driver.
  std::istream& Stream() { return stream_; }

 protected:
  int_type underflow() override;

 private:
  int fd_;
  int wake_[2] = {-1, -1};
  std::atomic<bool> interrupted_{false};
  char buffer_[4096];
  size_t pending_ = 0;  // buffer_[pending_, filled_) is read but not yet handed out
  size_t filled_ = 0;
  std::istream stream_{this};
};

}  // namespace display
