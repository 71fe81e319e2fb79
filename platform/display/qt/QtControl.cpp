/*
 * Holds what the control kinds have in common: choosing the class for a kind, putting a picture
 * into the widget and sending input back. Apply handles the frame and the enabled state, then
 * calls the kind's Update, and settles visibility last. Events travel the other way through Send
 * to the host. Both the control and the widget's Qt parent may delete the widget, so it is held
 * through a QPointer.
 */
#include "platform/display/qt/QtControl.h"

#include "platform/display/qt/PictureToQt.h"
#include "platform/display/qt/QtBoxControl.h"
#include "platform/display/qt/QtButtonControl.h"
#include "platform/display/qt/QtListControl.h"
#include "platform/display/qt/QtMenuBarControl.h"
#include "platform/display/qt/QtScrollBarControl.h"
#include "platform/display/qt/QtStringViewControl.h"
#include "platform/display/qt/QtTextFieldControl.h"
#include "platform/display/qt/QtTextViewControl.h"
#include "platform/display/qt/QtViewControl.h"

namespace display {

QtControl::QtControl(QtControlHost& host, const ControlState& state, QWidget* widget)
    : host_(host), id_(state.id), kind_(state.kind), widget_(widget) {
  widget_->setObjectName(ToQString(state.name));
}

// The pointer is null when Qt has already deleted the widget along with its parent, and deleting
// null does nothing.
QtControl::~QtControl() { delete widget_.data(); }

std::unique_ptr<QtControl> QtControl::Create(QtControlHost& host, const ControlState& state,
                                             QWidget* parent) {
  switch (state.kind) {
    case ControlKind::kStringView:
      return std::make_unique<QtStringViewControl>(host, state, parent);
    case ControlKind::kBox:
      return std::make_unique<QtBoxControl>(host, state, parent);
    case ControlKind::kButton:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
      return std::make_unique<QtButtonControl>(host, state, parent);
    case ControlKind::kTextControl:
      return std::make_unique<QtTextFieldControl>(host, state, parent);
    case ControlKind::kTextView:
      return std::make_unique<QtTextViewControl>(host, state, parent);
    case ControlKind::kListView:
      return std::make_unique<QtListControl>(host, state, parent);
    case ControlKind::kScrollBar:
      return std::make_unique<QtScrollBarControl>(host, state, parent);
    case ControlKind::kMenuBar:
      return std::make_unique<QtMenuBarControl>(host, state, parent);
    // These two kinds share the plain view class, created after the switch. Leaving out a default
    // lets the compiler warn when a new kind is not handled.
    case ControlKind::kView:
    case ControlKind::kScrollView:
      break;
  }
  return std::make_unique<QtViewControl>(host, state, parent);
}

BRect QtControl::FrameFor(const ControlState& state, const ControlState*) const {
  return state.frame;
}

void QtControl::Apply(const std::shared_ptr<const ControlState>& picture,
                      const ControlState* parent) {
  if (!widget_) return;
  // The picture is stored before Update so that the kind's code can read it through Applied.
  // Sharing ownership keeps it alive until the next one replaces it.
  applied_ = picture;
  const ControlState& state = *picture;
  BRect frame = FrameFor(state, parent);
  // The frame is compared with the last one applied, not with the widget's geometry, so an
  // unchanged picture does not move the widget. The placed_ flag covers the first picture, whose
  // frame could happen to equal the initial lastFrame_.
  if (!placed_ || !(frame == lastFrame_)) {
    widget_->setGeometry(ToQRect(frame));
    lastFrame_ = frame;
    placed_ = true;
  }
  if (widget_->isEnabled() != state.enabled) widget_->setEnabled(state.enabled);
  Update(state, parent);
  // The widgets of a window that is not shown yet are shown with it.
  bool hide = state.hidden || HiddenByLayout(state, parent);
  // isHidden tells whether this widget itself is hidden, whereas isVisible is also false while its
  // window is not shown. Testing the latter would call setVisible again for each picture of an
  // unshown window.
  if (widget_->isHidden() != hide) widget_->setVisible(!hide);
}

void QtControl::Send(InputEvent event) {
  // Id 0 means the sender left it open; an event that already names a control keeps that id.
  if (event.controlId == 0) event.controlId = id_;
  host_.Send(std::move(event));
}

}  // namespace display
