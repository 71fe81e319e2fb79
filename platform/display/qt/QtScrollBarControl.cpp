/*
 * Carries a scroll bar's range and value from the picture to a Qt bar, and the user's moves back
 * as kSetValue events. Both directions go through value_, which notes what was sent and decides
 * whether a picture's value may still move the bar.
 */
#include "platform/display/qt/QtScrollBarControl.h"

#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/display/qt/PictureToQt.h"

namespace display {
namespace {

// Half the int range on either side keeps high - low within an int.
int ToInt(float value) {
  return static_cast<int>(std::clamp<double>(std::lround(value), INT_MIN / 2, INT_MAX / 2));
}

}  // namespace

QtScrollBarControl::QtScrollBarControl(QtControlHost& host, const ControlState& state,
                                       QWidget* parent)
    : QtScrollBarControl(host, state, new QScrollBar(parent)) {}

QtScrollBarControl::QtScrollBarControl(QtControlHost& host, const ControlState& state,
                                       QScrollBar* bar)
    : QtControl(host, state, bar), bar_(bar) {
  QObject::connect(bar_, &QScrollBar::valueChanged, bar_, [this](int value) {
    // Update's own setRange and setValue emit this signal too; they must not go out as user input.
    if (Applying()) return;
    value_.Sent(value);
    InputEvent event;
    event.type = InputEvent::Type::kSetValue;
    event.value = value;
    Send(event);
  });
}

bool QtScrollBarControl::HiddenByLayout(const ControlState& state,
                                        const ControlState* parent) const {
  return ScrollBarIsTargets(state, parent);
}

void QtScrollBarControl::Update(const ControlState& state, const ControlState*) {
  Qt::Orientation orientation = state.vertical ? Qt::Vertical : Qt::Horizontal;
  if (bar_->orientation() != orientation) bar_->setOrientation(orientation);
  // A reversed range collapses to its low end: 10 to 4 becomes 10 to 10. It is set before the
  // value, which Qt bounds to the range.
  int low = ToInt(state.rangeMin), high = std::max(low, ToInt(state.rangeMax));
  if (bar_->minimum() != low || bar_->maximum() != high) bar_->setRange(low, high);
  if (value_.ShouldApply(state.value) && bar_->value() != state.value) bar_->setValue(state.value);
}

}  // namespace display
