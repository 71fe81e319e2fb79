// An alert: a modal question with a title, a text and up to three buttons. Go blocks the calling
// thread until the user answers and returns the index of the button chosen; the Escape key
// chooses the first button unless SetShortcut names another.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/app/Invoker.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/TextView.h"

enum alert_type { B_EMPTY_ALERT, B_INFO_ALERT, B_IDEA_ALERT, B_WARNING_ALERT, B_STOP_ALERT };
enum button_width { B_WIDTH_AS_USUAL, B_WIDTH_FROM_WIDEST, B_WIDTH_FROM_LABEL };

namespace display {
class AlertRequest;
}

class BAlert {
 public:
  BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
         const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL,
         alert_type type = B_INFO_ALERT);
  ~BAlert();
  BAlert(const BAlert&) = delete;
  BAlert& operator=(const BAlert&) = delete;

  // Binds a key to a button; B_ESCAPE moves the Escape key to that button.
  void SetShortcut(int32_t index, char key);
  // The alert's text, which the caller may style before Go.
  BTextView* TextView() const { return textView_.get(); }
  const char* Title() const { return title_.c_str(); }
  int32_t CountButtons() const { return static_cast<int32_t>(buttons_.size()); }

  // Shows the alert, waits for the answer, deletes the alert and returns the button's index.
  int32_t Go();
  // Shows the alert and returns at once: the answer comes as a copy of the invoker's message,
  // with the button's index in its int32 field "which", sent to the invoker's target. The alert
  // and the invoker are deleted. A null invoker (or one without a target) sends nothing.
  status_t Go(BInvoker* invoker);

 private:
  std::shared_ptr<display::AlertRequest> MakeRequest() const;

  std::string title_;
  std::vector<std::string> buttons_;
  alert_type type_;
  int32_t escapeButton_ = 0;
  std::unique_ptr<BTextView> textView_;
};
