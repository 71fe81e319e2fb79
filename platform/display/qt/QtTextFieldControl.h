// A text control: its label left of the divider and a one-line field right of it. Typing hands
// the program the field's whole text; Enter commits it. A hidden field shows bullets; since the
// program never hands the display a hidden text, a field it filled holds stand-ins, which the
// first key the user types clears.
#pragma once

#include <string>

#include "platform/display/qt/EchoFilter.h"
#include "platform/display/qt/QtControl.h"

class QLabel;
class QLineEdit;

namespace display {

class QtFieldEdit;

class QtTextFieldControl : public QtControl {
 public:
  QtTextFieldControl(QtControlHost& host, const ControlState& state, QWidget* parent);

  QWidget* FocusWidget() const override;

 protected:
  void Update(const ControlState& state, const ControlState* parent) override;

 private:
  void Edited(const QString& text);

  QLabel* label_;
  QtFieldEdit* field_;
  EchoFilter<std::string> echo_;
};

}  // namespace display
