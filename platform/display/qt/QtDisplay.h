// The display people see: every window as Qt widgets. Program threads hand it pictures, alerts
// and file panels; it keeps the newest picture of each window (for scripts) and passes the work
// to the GUI thread with queued calls, never waiting, never taking a window's lock and never
// calling program code. The GUI thread hands the user's input to the windows' queues.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/display/AnswerQueues.h"
#include "platform/display/Backend.h"
#include "platform/display/PictureStore.h"
#include "platform/display/Scriptable.h"

class QFileDialog;

namespace display {

class QtAlertDialog;
class QtWindow;

class QtDisplay : public QObject, public Backend, public ScriptableDisplay {
 public:
  // Made on the GUI thread, once the QApplication exists.
  QtDisplay();
  ~QtDisplay() override;

  // Back end: called from program threads.
  void WindowChanged(std::shared_ptr<const WindowState> state) override;
  void WindowGone(uint64_t windowId) override;
  void ShowAlert(std::shared_ptr<AlertRequest> request) override;
  void ShowFilePanel(std::shared_ptr<FilePanelRequest> request) override;
  void SetClipboardText(const std::string& text) override;
  std::string ClipboardText() override;
  std::vector<BRect> ScreenFrames() const override;

  // For scripts: any thread.
  std::vector<std::shared_ptr<const WindowState>> Windows() const override;
  std::shared_ptr<const WindowState> Window(uint64_t windowId) const override;
  std::shared_ptr<const WindowState> FindWindow(const std::string& title,
                                                int index = 0) const override;
  // Types the key into the window's widgets on the GUI thread and waits for that (see
  // QtWindow::PressKey).
  bool PressKey(uint64_t windowId, char key, bool command) override;
  bool QueueAlertAnswer(const std::string& buttonLabel) override;
  void QueueFilePanelAnswer(std::optional<std::vector<std::string>> paths) override;
  std::vector<AlertRecord> Alerts() const override;

  // Runs `task` on the GUI thread (at once when called there) and waits at most `timeoutMicros`
  // for it; false when it had not run by then. `task` must own what it uses.
  bool RunOnGui(std::function<void()> task, int64_t timeoutMicros);

  // GUI thread only. The window's widget, or null.
  QtWindow* WindowWidget(uint64_t windowId) const;
  // Saves a PNG of the window as it is on screen; false with `error` set.
  bool SaveScreenshot(uint64_t windowId, const std::string& path, std::string* error);
  // Asks the window's lists for the rows they show and have not got drawn; true when asked.
  bool RequestShownRows(uint64_t windowId);

 private:
  void KeepScreenFrames();
  // GUI thread.
  void ApplyLatest(uint64_t windowId);
  void CloseWindow(uint64_t windowId);
  void OpenAlert(std::shared_ptr<AlertRequest> request);
  void AlertChosen(const std::shared_ptr<AlertRequest>& request, int32_t button);
  void DismissAlert(const AlertRequest* request);
  void OpenFilePanel(std::shared_ptr<FilePanelRequest> request);
  void FilePanelChosen(const std::shared_ptr<FilePanelRequest>& request,
                       FilePanelRequest::Paths paths);
  void DismissFilePanel(const FilePanelRequest* request);

  PictureStore latest_;
  AnswerQueues answers_;
  // Guards what follows; taken before latest_'s own lock, so that a picture is kept, a window
  // marked gone and an ApplyLatest posted as one step.
  mutable std::mutex mutex_;
  std::set<uint64_t> applyPosted_;  // windows with a queued ApplyLatest
  std::set<uint64_t> gone_;
  std::string clipboard_;
  std::vector<BRect> screens_;  // the screens' usable areas, kept up to date in the Qt thread

  // GUI thread only.
  std::map<uint64_t, QtWindow*> windows_;
  std::map<const AlertRequest*, QPointer<QtAlertDialog>> alertDialogs_;
  std::map<const FilePanelRequest*, QPointer<QFileDialog>> panelDialogs_;
};

}  // namespace display
