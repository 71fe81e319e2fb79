#include "platform/display/headless/HeadlessDisplay.h"

namespace display {

void HeadlessDisplay::WindowChanged(std::shared_ptr<const WindowState> state) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& slot = windows_[state->id];
  // Pictures of one window may be handed over from different threads; keep the newest.
  if (!slot || slot->version < state->version) slot = std::move(state);
}

void HeadlessDisplay::WindowGone(uint64_t windowId) {
  std::lock_guard<std::mutex> lock(mutex_);
  windows_.erase(windowId);
}

int32_t HeadlessDisplay::ButtonFor(const AlertRequest& request, const std::string& label) {
  if (label == "<escape>") return request.escapeButton;
  for (size_t i = 0; i < request.buttons.size(); ++i) {
    if (request.buttons[i] == label) return static_cast<int32_t>(i);
  }
  return -1;
}

void HeadlessDisplay::ShowAlert(std::shared_ptr<AlertRequest> request) {
  int32_t answer = -1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    alerts_.push_back(AlertRecord{request->title, request->text, request->buttons, -1});
    if (!alertAnswers_.empty()) {
      answer = ButtonFor(*request, alertAnswers_.front());
      alertAnswers_.pop_front();
      // A queued answer that names no button of this alert is taken as Escape.
      if (answer < 0) answer = request->escapeButton;
      alerts_.back().answer = answer;
    } else {
      pendingAlerts_.push_back(PendingAlert{request, alerts_.size() - 1});
    }
  }
  if (answer >= 0) request->Answer(answer);
}

bool HeadlessDisplay::QueueAlertAnswer(const std::string& buttonLabel) {
  std::shared_ptr<AlertRequest> request;
  int32_t answer = -1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pendingAlerts_.empty()) {
      alertAnswers_.push_back(buttonLabel);
      return true;
    }
    PendingAlert pending = pendingAlerts_.front();
    answer = ButtonFor(*pending.request, buttonLabel);
    if (answer < 0) return false;
    pendingAlerts_.pop_front();
    alerts_[pending.record].answer = answer;
    request = pending.request;
  }
  request->Answer(answer);
  return true;
}

void HeadlessDisplay::ShowFilePanel(std::shared_ptr<FilePanelRequest> request) {
  std::optional<std::vector<std::string>> answer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (panelAnswers_.empty()) {
      pendingPanels_.push_back(std::move(request));
      return;
    }
    answer = std::move(panelAnswers_.front());
    panelAnswers_.pop_front();
  }
  request->Answer(std::move(answer));
}

void HeadlessDisplay::QueueFilePanelAnswer(std::optional<std::vector<std::string>> paths) {
  std::shared_ptr<FilePanelRequest> request;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pendingPanels_.empty()) {
      panelAnswers_.push_back(std::move(paths));
      return;
    }
    request = pendingPanels_.front();
    pendingPanels_.pop_front();
  }
  request->Answer(std::move(paths));
}

void HeadlessDisplay::SetClipboardText(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  clipboard_ = text;
}

std::string HeadlessDisplay::ClipboardText() {
  std::lock_guard<std::mutex> lock(mutex_);
  return clipboard_;
}

std::vector<std::shared_ptr<const WindowState>> HeadlessDisplay::Windows() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::shared_ptr<const WindowState>> windows;
  for (const auto& [id, state] : windows_) windows.push_back(state);
  return windows;
}

std::shared_ptr<const WindowState> HeadlessDisplay::Window(uint64_t windowId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = windows_.find(windowId);
  return it == windows_.end() ? nullptr : it->second;
}

std::shared_ptr<const WindowState> HeadlessDisplay::FindWindow(const std::string& title,
                                                               int index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [id, state] : windows_) {
    if (state->title == title && index-- == 0) return state;
  }
  return nullptr;
}

std::vector<AlertRecord> HeadlessDisplay::Alerts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return alerts_;
}

int HeadlessDisplay::PendingAlertCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(pendingAlerts_.size());
}

int HeadlessDisplay::PendingFilePanelCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(pendingPanels_.size());
}

}  // namespace display
