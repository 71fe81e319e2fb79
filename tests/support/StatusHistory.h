// Every line the status panel has shown, in order, for tests that must see more than the four it
// holds at a time (that a reply was shown, that a password never was). It stands between the
// windows and the display, watching the panel's pictures and passing everything on.
#pragma once

#include <array>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "platform/display/Backend.h"

class StatusHistory : public display::Backend {
 public:
  // Installs itself as the display in use, in front of `next`; the destructor puts `next` back.
  explicit StatusHistory(display::Backend& next);
  ~StatusHistory() override;
  StatusHistory(const StatusHistory&) = delete;
  StatusHistory& operator=(const StatusHistory&) = delete;

  // The lines in the order shown, with their prefixes ("c> ", "s< ", "i: ").
  std::vector<std::string> Lines() const;
  bool Contains(const std::string& line) const;
  // Whether some line holds `text` anywhere in it.
  bool AnyLineHolds(const std::string& text) const;
  // Index of the first line equal to `line` at or after `from`, or -1.
  int Find(const std::string& line, int from = 0) const;
  // Waits at most `limit` (widened by TestTimeScale()) until `line` has been shown.
  bool WaitFor(const std::string& line, std::chrono::milliseconds limit) const;
  // All lines, one per line, for failure messages.
  std::string Text() const;

  void WindowChanged(std::shared_ptr<const display::WindowState> state) override;
  void WindowGone(uint64_t windowId) override;
  void ShowAlert(std::shared_ptr<display::AlertRequest> request) override;
  void ShowFilePanel(std::shared_ptr<display::FilePanelRequest> request) override;
  void SetClipboardText(const std::string& text) override;
  std::string ClipboardText() override;

 private:
  display::Backend& next_;
  mutable std::mutex mutex_;
  std::array<std::string, 4> shown_;
  std::vector<std::string> lines_;
};
