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
#include "platform/display/Scriptable.h"

namespace display {

class HeadlessDisplay : public Backend, public ScriptableDisplay {
 public:

  void WindowChanged(std::shared_ptr<const WindowState> state) override;
  void WindowGone(uint64_t windowId) override;
  void ShowAlert(std::shared_ptr<AlertRequest> request) override;
  void ShowFilePanel(std::shared_ptr<FilePanelRequest> request) override;
  void SetClipboardText(const std::string& text) override;
  std::string ClipboardText() override;

  std::vector<std::shared_ptr<const WindowState>> Windows() const override;
  std::shared_ptr<const WindowState> Window(uint64_t windowId) const override;
  std::shared_ptr<const WindowState> FindWindow(const std::string& title,
                                                int index = 0) const override;
  bool QueueAlertAnswer(const std::string& buttonLabel) override;
  void QueueFilePanelAnswer(std::optional<std::vector<std::string>> paths) override;
  std::vector<AlertRecord> Alerts() const override;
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
