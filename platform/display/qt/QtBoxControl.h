// A box: a group box with its label, or a frame with a plain or fancy border or none; children
// sit inside it in the box's coordinates.
#pragma once

#include "platform/display/qt/QtControl.h"

class QFrame;
class QGroupBox;

namespace display {

class QtBoxControl : public QtControl {
 public:
  QtBoxControl(QtControlHost& host, const ControlState& state, QWidget* parent);

  // A labelled box is a group box; an unlabelled one a frame.
  bool Fits(const ControlState& state) const override;

 protected:
  void Update(const ControlState& state, const ControlState* parent) override;

 private:
  QtBoxControl(QtControlHost& host, const ControlState& state, QGroupBox* group, QFrame* frame);
  QGroupBox* group_;  // null when the box has no label
  QFrame* frame_;     // null when it has one
};

}  // namespace display
