/*
 * Puts the program's windows, alerts and file panels on screen as Qt widgets and carries answers
 * back. Calls from program threads store their data, then queue a call to the GUI thread, where
 * the widgets and the maps of windows and dialogs are used. Window pictures go through latest_ to
 * ApplyLatest, which makes a window for its first picture. Alerts and panels pass through
 * answers_, which settles whether a script or the user answers. The clipboard text and screen
 * frames are copies kept under mutex_, so other threads can read them without calling Qt.
 */
#include "platform/display/qt/QtDisplay.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>

#include "platform/display/qt/PictureToQt.h"
#include "platform/display/qt/QtAlertDialog.h"
#include "platform/display/qt/QtWindow.h"

namespace display {
namespace {

// How long a pressed key may wait for the GUI thread, in microseconds.
constexpr int64_t kKeyLimit = 10'000'000;

}  // namespace

// The application object must exist already, as the clipboard and the screen signals come from it.
// Both copies are filled here because the signals report later changes only.
QtDisplay::QtDisplay() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard_ = clipboard->text().toStdString();
  // The program reads the clipboard from its own threads; it gets the copy kept here.
  connect(clipboard, &QClipboard::dataChanged, this, [this, clipboard] {
    // Qt is asked before the lock is taken, so a program thread reading the clipboard waits no
    // longer than the move below.
    std::string text = clipboard->text().toStdString();
    std::lock_guard<std::mutex> lock(mutex_);
    clipboard_ = std::move(text);
  });
  KeepScreenFrames();
  connect(qApp, &QGuiApplication::screenAdded, this, [this] { KeepScreenFrames(); });
  connect(qApp, &QGuiApplication::screenRemoved, this, [this] { KeepScreenFrames(); });
}

void QtDisplay::KeepScreenFrames() {
  std::vector<BRect> screens;
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->availableGeometry();
    // QRect's right and bottom are the last pixels inside, which suits BRect, where both edges
    // count: a free area of 1920 by 1080 at the origin becomes 0, 0, 1919, 1079.
    screens.emplace_back(area.left(), area.top(), area.right(), area.bottom());
  }
  std::lock_guard<std::mutex> lock(mutex_);
  screens_ = std::move(screens);
}

std::vector<BRect> QtDisplay::ScreenFrames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return screens_;
}

QtDisplay::~QtDisplay() {
  for (auto& [id, window] : windows_) delete window;
  windows_.clear();
  // A dialog takes itself out of these maps when it goes.
  auto alertDialogs = std::move(alertDialogs_);
  // Deleting a dialog emits destroyed, whose handler erases from the member map. Looping over
  // local maps keeps that erase from invalidating the loop's iterator.
  auto panelDialogs = std::move(panelDialogs_);
  alertDialogs_.clear();
  panelDialogs_.clear();
  for (auto& [request, dialog] : alertDialogs) delete dialog.data();
  for (auto& [request, dialog] : panelDialogs) delete dialog.data();
}

// Pictures of one window may come faster than the GUI thread shows them: one queued call per
// window takes the newest when it runs.
void QtDisplay::WindowChanged(std::shared_ptr<const WindowState> state) {
  if (!state) return;
  uint64_t id = state->id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A late picture must not reopen a closed window. Ids are not taken out of gone_ again here,
    // so a new window needs an id that was never used.
    if (gone_.count(id)) return;
    latest_.Put(std::move(state));
    // If pictures 1, 2 and 3 arrive before the GUI thread runs, the first posts the call, the
    // others just replace the stored picture, and the call shows 3.
    if (!applyPosted_.insert(id).second) return;
  }
  QMetaObject::invokeMethod(this, [this, id] { ApplyLatest(id); }, Qt::QueuedConnection);
}

// Dropping the picture and marking the id happen under one lock, so WindowChanged cannot store a
// picture in between. An ApplyLatest still queued then finds no picture and does nothing.
void QtDisplay::WindowGone(uint64_t windowId) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    latest_.Remove(windowId);
    gone_.insert(windowId);
  }
  QMetaObject::invokeMethod(this, [this, windowId] { CloseWindow(windowId); },
                            Qt::QueuedConnection);
}

void QtDisplay::ApplyLatest(uint64_t windowId) {
  std::shared_ptr<const WindowState> picture;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The mark is cleared in the same locked step that takes the picture. A picture stored after
    // it posts a new call; were the mark cleared later, that picture could stay unshown.
    applyPosted_.erase(windowId);
    picture = latest_.Get(windowId);
  }
  // Returning before the map lookup matters, since operator[] below would add an entry for a
  // closed or unknown window.
  if (!picture) return;
  QtWindow*& window = windows_[windowId];
  if (window == nullptr) window = new QtWindow(windowId);
  window->Apply(std::move(picture));
}

void QtDisplay::CloseWindow(uint64_t windowId) {
  auto found = windows_.find(windowId);
  // A window closed before its first picture was applied has no widget.
  if (found == windows_.end()) return;
  QtWindow* window = found->second;
  windows_.erase(found);
  window->hide();
  // Deletion waits for the event loop, so a handler of this window that is still running can
  // finish first.
  window->deleteLater();
}

void QtDisplay::ShowAlert(std::shared_ptr<AlertRequest> request) {
  // A script answered before the alert came: it never reaches the screen.
  if (answers_.AlertShown(request)) return;
  QMetaObject::invokeMethod(this, [this, request] { OpenAlert(request); }, Qt::QueuedConnection);
}

void QtDisplay::OpenAlert(std::shared_ptr<AlertRequest> request) {
  if (!answers_.AlertWaiting(request)) return;  // answered by a script meanwhile
  auto* dialog = new QtAlertDialog(
      *request, [this, request](int32_t button) { AlertChosen(request, button); });
  alertDialogs_[request.get()] = dialog;
  connect(dialog, &QObject::destroyed, this,
          [this, key = request.get()] { alertDialogs_.erase(key); });
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

void QtDisplay::AlertChosen(const std::shared_ptr<AlertRequest>& request, int32_t button) {
  answers_.AnswerWaitingAlert(request, button);
}

// Finds nothing when the user has already closed the dialog, or when the answer came before
// OpenAlert, which then opens none.
void QtDisplay::DismissAlert(const AlertRequest* request) {
  auto found = alertDialogs_.find(request);
  if (found != alertDialogs_.end() && found->second) found->second->Dismiss();
}

// Returns false when answers_ does not take the label. When a waiting alert took it, request is
// set and its dialog must still be closed on the GUI thread.
bool QtDisplay::QueueAlertAnswer(const std::string& buttonLabel) {
  std::shared_ptr<AlertRequest> request;
  if (!answers_.QueueAlertAnswer(buttonLabel, &request)) return false;
  if (!request) return true;  // queued for the next alert
  const AlertRequest* key = request.get();
  // The request stays alive with the dialog, which holds it in its answer callback.
  QMetaObject::invokeMethod(this, [this, key] { DismissAlert(key); }, Qt::QueuedConnection);
  return true;
}

std::vector<AlertRecord> QtDisplay::Alerts() const { return answers_.Alerts(); }

void QtDisplay::ShowFilePanel(std::shared_ptr<FilePanelRequest> request) {
  if (answers_.FilePanelShown(request)) return;
  QMetaObject::invokeMethod(this, [this, request] { OpenFilePanel(request); },
                            Qt::QueuedConnection);
}

void QtDisplay::OpenFilePanel(std::shared_ptr<FilePanelRequest> request) {
  if (!answers_.FilePanelWaiting(request)) return;  // answered by a script meanwhile
  auto* dialog = new QFileDialog(nullptr, ToQString(request->title),
                                 ToQString(request->directory));
  dialog->setObjectName("filepanel");
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // A request for directories ignores allowMultiple.
  if (request->directories) {
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
  } else {
    dialog->setFileMode(request->allowMultiple ? QFileDialog::ExistingFiles
                                               : QFileDialog::ExistingFile);
  }
  panelDialogs_[request.get()] = dialog;
  connect(dialog, &QObject::destroyed, this,
          [this, key = request.get()] { panelDialogs_.erase(key); });
  connect(dialog, &QDialog::finished, this, [this, dialog, request](int result) {
    // Cancelling, or accepting with nothing selected, leaves paths as constructed, so both give
    // the same answer.
    FilePanelRequest::Paths paths;
    if (result == QDialog::Accepted) {
      std::vector<std::string> chosen;
      for (const QString& file : dialog->selectedFiles()) chosen.push_back(file.toStdString());
      if (!chosen.empty()) paths = std::move(chosen);
    }
    FilePanelChosen(request, std::move(paths));
    // The dialog is still emitting finished here, so it cannot be deleted on the spot.
    dialog->deleteLater();
  });
  dialog->show();
}

void QtDisplay::FilePanelChosen(const std::shared_ptr<FilePanelRequest>& request,
                                FilePanelRequest::Paths paths) {
  answers_.AnswerWaitingFilePanel(request, std::move(paths));
}

void QtDisplay::DismissFilePanel(const FilePanelRequest* request) {
  auto found = panelDialogs_.find(request);
  if (found == panelDialogs_.end() || !found->second) return;
  QFileDialog* dialog = found->second;
  // The entry is erased by hand because the disconnect below also cuts the destroyed handler that
  // would do it. With finished cut as well, the dialog cannot send a second answer.
  panelDialogs_.erase(found);
  dialog->disconnect(this);
  dialog->hide();
  dialog->deleteLater();
}

void QtDisplay::QueueFilePanelAnswer(std::optional<std::vector<std::string>> paths) {
  std::shared_ptr<FilePanelRequest> request;
  answers_.QueueFilePanelAnswer(std::move(paths), &request);
  if (!request) return;  // queued for the next panel
  // Holding the request until the call runs keeps its address, the map's key, from being reused by
  // another panel.
  QMetaObject::invokeMethod(this, [this, request] { DismissFilePanel(request.get()); },
                            Qt::QueuedConnection);
}

// The copy changes at once, so ClipboardText gives the new text even before the GUI thread has
// passed it to Qt.
void QtDisplay::SetClipboardText(const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    clipboard_ = text;
  }
  QString qtext = ToQString(text);
  QMetaObject::invokeMethod(
      this, [qtext] { QGuiApplication::clipboard()->setText(qtext); }, Qt::QueuedConnection);
}

std::string QtDisplay::ClipboardText() {
  std::lock_guard<std::mutex> lock(mutex_);
  return clipboard_;
}

std::vector<std::shared_ptr<const WindowState>> QtDisplay::Windows() const {
  return latest_.All();
}

std::shared_ptr<const WindowState> QtDisplay::Window(uint64_t windowId) const {
  return latest_.Get(windowId);
}

std::shared_ptr<const WindowState> QtDisplay::FindWindow(const std::string& title,
                                                         int index) const {
  return latest_.Find(title, index);
}

bool QtDisplay::PressKey(uint64_t windowId, char key, bool command) {
  // Shared with the task, which may still run after the wait below has timed out and this call has
  // returned.
  auto open = std::make_shared<std::atomic<bool>>(false);
  auto pressed = [this, windowId, key, command, open] {
    QtWindow* window = WindowWidget(windowId);
    if (window == nullptr) return;
    *open = true;
    window->PressKey(key, command);
  };
  // Both parts are needed: with no such window the task runs in time, but open stays false.
  return RunOnGui(std::move(pressed), kKeyLimit) && open->load();
}

// Returns whether the task finished within the limit. A timeout does not cancel it: it stays
// queued and may run later, so it must own whatever it uses.
bool QtDisplay::RunOnGui(std::function<void()> task, int64_t timeoutMicros) {
  // On the GUI thread, waiting would block the very thread that has to run the queued call.
  if (QThread::currentThread() == thread()) {
    task();
    return true;
  }
  struct Done {
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
  };
  auto done = std::make_shared<Done>();
  QMetaObject::invokeMethod(
      this,
      [task = std::move(task), done] {
        task();
        // Setting done under the mutex keeps the wake-up from falling between the waiter's check
        // and its sleep. If the task ends before the wait starts, the check finds done already
        // set.
        std::lock_guard<std::mutex> lock(done->mutex);
        done->done = true;
        done->ran.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> lock(done->mutex);
  return done->ran.wait_for(lock, std::chrono::microseconds(timeoutMicros),
                            [&] { return done->done; });
}

QtWindow* QtDisplay::WindowWidget(uint64_t windowId) const {
  auto found = windows_.find(windowId);
  return found == windows_.end() ? nullptr : found->second;
}

bool QtDisplay::RequestShownRows(uint64_t windowId) {
  QtWindow* window = WindowWidget(windowId);
  return window != nullptr && window->RequestShownRows();
}

// Must run on the GUI thread, as it uses the widgets directly. error is written on failure only
// and must not be null.
bool QtDisplay::SaveScreenshot(uint64_t windowId, const std::string& path, std::string* error) {
  // A picture handed over just now is shown before the window is photographed.
  ApplyLatest(windowId);
  QtWindow* window = WindowWidget(windowId);
  if (window == nullptr) {
    *error = "the window is not on screen";
    return false;
  }
  QString file = ToQString(path);
  QFileInfo info(file);
  // mkpath also succeeds when the directory exists; for out/a/shot.png it makes out and out/a as
  // needed.
  if (!QDir().mkpath(info.absolutePath())) {
    *error = "cannot make the directory " + info.absolutePath().toStdString();
    return false;
  }
  // grab renders the widget itself, so other windows lying over it do not appear in the image.
  QPixmap image = window->grab();
  if (image.isNull() || !image.save(file, "PNG")) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace display
