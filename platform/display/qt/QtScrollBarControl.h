// A scroll bar with the range and value of its picture; moving it sets the bar's value in the
// program. The bars of a scroll view around a list or text view are that widget's own Qt bars,
// and this widget stays hidden.
#pragma once

#include "platform/display/qt/EchoFilter.h"
#include "platform/display/qt/QtControl.h"

class QScrollBar;

namespace display {

class QtScrollBarControl : public QtControl {
 public:
  QtScrollBarControl(QtControlHost& host, const ControlState& state, QWidget* parent);

 protected:
  void Update(const ControlState& state, const ControlState* parent) override;
  bool HiddenByLayout(const ControlState& state, const ControlState* parent) const override;

 private:
  QtScrollBarControl(QtControlHost& host, const ControlState& state, QScrollBar* bar);
  QScrollBar* bar_;
  EchoFilter<int32_t> value_;
};

}  // namespace display
