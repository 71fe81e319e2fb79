/*
 * Serves two sides at once without a screen: windows hand in pictures, alerts and file panels, and
 * a script reads or answers them through the same picture store and answer queues. Key presses
 * travel the other way, as input events posted to the window. The mutex here covers only the
 * clipboard, since the picture store does its own locking.
 */
#include "platform/display/headless/HeadlessDisplay.h"

#include "platform/display/Input.h"

namespace display {

void HeadlessDisplay::WindowChanged(std::shared_ptr<const WindowState> state) {
  // Pictures may arrive out of order; the store drops one that is older than what it keeps.
  pictures_.Put(std::move(state));
}

void HeadlessDisplay::WindowGone(uint64_t windowId) { pictures_.Remove(windowId); }

void HeadlessDisplay::ShowAlert(std::shared_ptr<AlertRequest> request) {
  answers_.AlertShown(request);
}

bool HeadlessDisplay::PressKey(uint64_t windowId, char key, bool command) {
  InputEvent event;
  event.type = command ? InputEvent::Type::kShortcut : InputEvent::Type::kKey;
  event.key = key;
  // This only posts the key: the window's thread applies it later, so a script must wait for a
  // later picture to see the effect.
  return DeliverInput(windowId, std::move(event));
}

bool HeadlessDisplay::QueueAlertAnswer(const std::string& buttonLabel) {
  return answers_.QueueAlertAnswer(buttonLabel);
}

void HeadlessDisplay::ShowFilePanel(std::shared_ptr<FilePanelRequest> request) {
  answers_.FilePanelShown(request);
}

void HeadlessDisplay::QueueFilePanelAnswer(std::optional<std::vector<std::string>> paths) {
  answers_.QueueFilePanelAnswer(std::move(paths));
}

void HeadlessDisplay::SetClipboardText(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  clipboard_ = text;
}

std::string HeadlessDisplay::ClipboardText() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The copy is made while the lock is held, so a concurrent SetClipboardText cannot change what
  // the caller gets.
  return clipboard_;
}

std::vector<std::shared_ptr<const WindowState>> HeadlessDisplay::Windows() const {
  return pictures_.All();
}

std::shared_ptr<const WindowState> HeadlessDisplay::Window(uint64_t windowId) const {
  return pictures_.Get(windowId);
}

std::shared_ptr<const WindowState> HeadlessDisplay::FindWindow(const std::string& title,
                                                               int index) const {
  return pictures_.Find(title, index);
}

std::vector<AlertRecord> HeadlessDisplay::Alerts() const { return answers_.Alerts(); }

int HeadlessDisplay::PendingAlertCount() const { return answers_.WaitingAlertCount(); }

int HeadlessDisplay::PendingFilePanelCount() const { return answers_.WaitingFilePanelCount(); }

}  // namespace display
