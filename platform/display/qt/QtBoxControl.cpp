/*
 * Shows a box as one of two Qt widgets, chosen at construction by whether the label is empty:
 * exactly one of the two pointers is set from then on. Update relies on that to pick its branch,
 * and Fits reports when a new picture needs the other widget.
 */
#include "platform/display/qt/QtBoxControl.h"

#include <QFrame>
#include <QGroupBox>

#include "platform/display/qt/PictureToQt.h"

namespace display {

QtBoxControl::QtBoxControl(QtControlHost& host, const ControlState& state, QWidget* parent)
    : QtBoxControl(host, state, state.label.empty() ? nullptr : new QGroupBox(parent),
                   state.label.empty() ? new QFrame(parent) : nullptr) {}

QtBoxControl::QtBoxControl(QtControlHost& host, const ControlState& state, QGroupBox* group,
                           QFrame* frame)
    : QtControl(host, state, group ? static_cast<QWidget*>(group) : frame),
      group_(group),
      frame_(frame) {
  // A child widget does not normally paint its own background, so without this the view colour set
  // in Update might not show.
  Widget()->setAutoFillBackground(true);
}

bool QtBoxControl::Fits(const ControlState& state) const {
  // Changing one label to another is left to Update; only gaining or losing the label calls for a
  // new widget.
  return QtControl::Fits(state) && (group_ != nullptr) == !state.label.empty();
}

void QtBoxControl::Update(const ControlState& state, const ControlState*) {
  QPalette palette = Widget()->palette();
  palette.setColor(QPalette::Window, ToQColor(state.viewColor));
  palette.setColor(QPalette::WindowText, ToQColor(state.highColor));
  // The palette, title and font are compared before they are set, so an unchanged picture does not
  // make Qt restyle or repaint the box.
  if (palette != Widget()->palette()) Widget()->setPalette(palette);
  if (group_ != nullptr) {
    QString title = ToQString(state.label);
    if (group_->title() != title) group_->setTitle(title);
    // A group box has just two looks here, so a plain border and no border both come out flat.
    group_->setFlat(state.border != kFancyBorder);
    QFont font = ToQFont(state.font);
    if (group_->font() != font) group_->setFont(font);
    return;
  }
  switch (state.border) {
    case kFancyBorder:
      frame_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      frame_->setLineWidth(1);
      break;
    case kPlainBorder:
      frame_->setFrameStyle(QFrame::Box | QFrame::Plain);
      frame_->setLineWidth(1);
      break;
    default:
      frame_->setFrameStyle(QFrame::NoFrame);
      break;
  }
}

}  // namespace display
