// The display for tests and scripts: it keeps the latest picture of every window, answers alerts
// and file panels from queues, and holds a clipboard of its own.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Backend.h"

namespace display {

class HeadlessDisplay : public Backend {
 public:
  struct AlertRecord {
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    int32_t answer = -1;  // -1 while unanswered
  };

  void WindowChanged(std::shared_ptr<const WindowState> state) override;
  void WindowGone(uint64_t windowId) override;
  void ShowAlert(std::shared_ptr<AlertRequest> request) override;
  void ShowFilePanel(std::shared_ptr<FilePanelRequest> request) override;
  void SetClipboardText(const std::string& text) override;
  std::string ClipboardText() override;

  // The open windows' latest pictures, oldest window first.
  std::vector<std::shared_ptr<const WindowState>> Windows() const;
  std::shared_ptr<const WindowState> Window(uint64_t windowId) const;
  // The index'th open window with that title, or null.
  std::shared_ptr<const WindowState> FindWindow(const std::string& title, int index = 0) const;

  // The next alert is answered with the button of that label ("<escape>" for the Escape key).
  // An alert already waiting is answered at once. False when a waiting alert has no such button.
  bool QueueAlertAnswer(const std::string& buttonLabel);
  // The next file panel is answered with these paths, or cancelled when there are none.
  void QueueFilePanelAnswer(std::optional<std::vector<std::string>> paths);
  // Every alert shown so far, in order, with its answer.
  std::vector<AlertRecord> Alerts() const;
  int PendingAlertCount() const;
  int PendingFilePanelCount() const;

 private:
  struct PendingAlert {
    std::shared_ptr<AlertRequest> request;
    size_t record;
  };
  static int32_t ButtonFor(const AlertRequest& request, const std::string& label);

  mutable std::mutex mutex_;
  std::map<uint64_t, std::shared_ptr<const WindowState>> windows_;  // ids grow with age
  std::deque<std::string> alertAnswers_;
  std::deque<PendingAlert> pendingAlerts_;
  std::vector<AlertRecord> alerts_;
  std::deque<std::optional<std::vector<std::string>>> panelAnswers_;
  std::deque<std::shared_ptr<FilePanelRequest>> pendingPanels_;
  std::string clipboard_;
};

}  // namespace display
