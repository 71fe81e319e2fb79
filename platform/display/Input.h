// What the display hands a window: the user's input, as events posted to the window's queue and
// applied in the window's thread before its next message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace display {

struct InputEvent {
  enum class Type {
    kClick,        // a button pressed, a check box or radio button clicked
    kSetValue,     // a check box, radio button or scroll bar set to `value`
    kSetText,      // a text control's or text view's text replaced by `text`
    kCommit,       // Enter in a text control
    kSelect,       // a list's selection set to `rows` (empty: nothing selected)
    kInvokeRow,    // a list row double-clicked or Enter pressed on it (`value` is the row)
    kMenuItem,     // a menu item chosen (`controlId` is the item's id)
    kShortcut,     // the command key with `key`
    kKey,          // a key typed in the focused view: `key`, or `text` for UTF-8
    kClose,        // the window's close box
    kFocus,        // the keyboard focus moved to `controlId`
    kRequestRows,  // the display is about to show rows `value` to `value2` (inclusive)
    kResize,       // the window resized to `value` by `value2` pixels (its Bounds' width, height)
    kMove,         // the window moved by the user so that its frame's top left is `value`, `value2`
  };
  Type type = Type::kClick;
  uint64_t controlId = 0;
  int32_t value = 0;
  int32_t value2 = 0;
  std::string text;
  std::vector<int32_t> rows;
  char key = 0;
  // kResize: the display has already given the window that size (the user dragged its border);
  // when false the display is to follow the window's new frame as it does a program's resize.
  bool shownByDisplay = true;
};

// Posts the event to the window; false when the window no longer exists. Safe from any thread.
bool DeliverInput(uint64_t windowId, InputEvent event);

}  // namespace display
