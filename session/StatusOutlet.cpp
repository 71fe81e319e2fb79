/*
 * Passes status lines and progress steps to the attached panel under one mutex, keeping early
 * lines until a panel comes.
 */
#include "session/StatusOutlet.h"

void StatusOutlet::Echo(int kind, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (panel_ == nullptr) {
    kept_.emplace_back(kind, text);
    return;
  }
  panel_->Echo(kind, text);
}

void StatusOutlet::Attach(SessionEcho* panel) {
  std::lock_guard<std::mutex> lock(mutex_);
  panel_ = panel;
  if (panel_ == nullptr) return;
  // Replayed under the lock, so a new line cannot come before the older ones.
  for (const auto& [kind, text] : kept_) panel_->Echo(kind, text);
  kept_.clear();
}

void StatusOutlet::Progress(int step) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (panel_ != nullptr) panel_->Progress(step);
}
