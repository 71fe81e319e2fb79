// What the script driver needs of a display: the windows' latest pictures and queues for the
// answers to alerts and file panels. The headless display and the Qt display both offer it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/DisplayState.h"

namespace display {

struct AlertRecord {
  std::string title;
  std::string text;
  std::vector<std::string> buttons;
  int32_t answer = -1;  // -1 while unanswered
};

class ScriptableDisplay {
 public:
  virtual ~ScriptableDisplay() = default;

  // The open windows' latest pictures, oldest window first.
  virtual std::vector<std::shared_ptr<const WindowState>> Windows() const = 0;
  virtual std::shared_ptr<const WindowState> Window(uint64_t windowId) const = 0;
  // The index'th open window with that title, or null.
  virtual std::shared_ptr<const WindowState> FindWindow(const std::string& title,
                                                        int index = 0) const = 0;

  // Presses a key in the window as the user's keyboard would: `key` is a character or one of the
  // key bytes of platform/interface/InterfaceDefs.h, `command` holds the command key down with
  // it (a menu shortcut). Returns once the display has handed the key on; false when the window
  // is not open.
  virtual bool PressKey(uint64_t windowId, char key, bool command) = 0;

  // The next alert is answered with the button of that label ("<escape>" for the Escape key).
  // An alert already waiting is answered at once. False when a waiting alert has no such button.
  virtual bool QueueAlertAnswer(const std::string& buttonLabel) = 0;
  // The next file panel is answered with these paths, or cancelled when there are none.
  virtual void QueueFilePanelAnswer(std::optional<std::vector<std::string>> paths) = 0;
  // Every alert shown so far, in order, with its answer.
  virtual std::vector<AlertRecord> Alerts() const = 0;
};

}  // namespace display
