// Buttons, check boxes and radio buttons. A click is handed to the program, which decides the new
// value; the widget shows the value of the pictures only, so a busy window's check box does not
// change until its window has taken the click.
#pragma once

#include "platform/display/qt/QtControl.h"

class QAbstractButton;

namespace display {

class QtButtonControl : public QtControl {
 public:
  QtButtonControl(QtControlHost& host, const ControlState& state, QWidget* parent);

 protected:
  void Update(const ControlState& state, const ControlState* parent) override;

 private:
  QtButtonControl(QtControlHost& host, const ControlState& state, QAbstractButton* button);
  QAbstractButton* button_;
};

}  // namespace display
