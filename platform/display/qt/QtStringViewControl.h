// A string view: a label in the view's font, high colour and alignment.
#pragma once

#include "platform/display/qt/QtControl.h"

class QLabel;

namespace display {

class QtStringViewControl : public QtControl {
 public:
  QtStringViewControl(QtControlHost& host, const ControlState& state, QWidget* parent);

 protected:
  void Update(const ControlState& state, const ControlState* parent) override;

 private:
  QtStringViewControl(QtControlHost& host, const ControlState& state, QLabel* label);
  QLabel* label_;
};

}  // namespace display
