// The display for tests and scripts: it keeps the latest picture of every window, answers alerts
// and file panels from queues, and holds a clipboard of its own.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/AnswerQueues.h"
#include "platform/display/Backend.h"
#include "platform/display/PictureStore.h"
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
  // Posts the key to the window: its menus' shortcuts take a command key, its focused view the
  // rest.
  bool PressKey(uint64_t windowId, char key, bool command) override;
  bool QueueAlertAnswer(const std::string& buttonLabel) override;
  void QueueFilePanelAnswer(std::optional<std::vector<std::string>> paths) override;
  std::vector<AlertRecord> Alerts() const override;
  int PendingAlertCount() const;
  int PendingFilePanelCount() const;

 private:
  PictureStore pictures_;
  AnswerQueues answers_;
  mutable std::mutex mutex_;  // guards clipboard_
  std::string clipboard_;
};

}  // namespace display
