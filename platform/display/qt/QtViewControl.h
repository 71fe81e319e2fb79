// A plain view or a scroll view: a widget in the view's colour that replays what the view drew,
// and holds the widgets of its children.
#pragma once

#include "platform/display/qt/QtControl.h"

namespace display {

class QtDrawingWidget;

class QtViewControl : public QtControl {
 public:
  QtViewControl(QtControlHost& host, const ControlState& state, QWidget* parent);

 protected:
  void Update(const ControlState& state, const ControlState* parent) override;

 private:
  QtViewControl(QtControlHost& host, const ControlState& state, QtDrawingWidget* drawing);
  QtDrawingWidget* drawing_;
};

}  // namespace display
