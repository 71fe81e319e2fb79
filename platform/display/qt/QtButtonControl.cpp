/*
 * Shows push buttons, check boxes and radio buttons, and keeps the program in charge of their
 * checked state. A click changes nothing in the widget; it is sent as an event, and the mark moves
 * when Update receives a picture with the new value.
 */
#include "platform/display/qt/QtButtonControl.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/display/qt/PictureToQt.h"

namespace display {
namespace {

// A check box or radio button that leaves its checked state to the pictures.
template <typename Base>
class ProgramCheckedButton : public Base {
 public:
  explicit ProgramCheckedButton(QWidget* parent) : Base(parent) {}

 protected:
  // Qt calls this on a click to toggle a checkable button. Doing nothing here leaves the mark
  // alone, while setChecked in Update still works.
  void nextCheckState() override {}
};

QAbstractButton* MakeButton(ControlKind kind, QWidget* parent) {
  switch (kind) {
    case ControlKind::kCheckBox: return new ProgramCheckedButton<QCheckBox>(parent);
    case ControlKind::kRadioButton: {
      // Radio buttons are grouped by their parent view, which the program does itself.
      auto* radio = new ProgramCheckedButton<QRadioButton>(parent);
      // With auto-exclusion on, Qt would also refuse to uncheck the checked button of a group, so
      // a picture with value 0 could not be shown.
      radio->setAutoExclusive(false);
      return radio;
    }
    default: return new QPushButton(parent);
  }
}

}  // namespace

QtButtonControl::QtButtonControl(QtControlHost& host, const ControlState& state, QWidget* parent)
    : QtButtonControl(host, state, MakeButton(state.kind, parent)) {}

QtButtonControl::QtButtonControl(QtControlHost& host, const ControlState& state,
                                 QAbstractButton* button)
    : QtControl(host, state, button), button_(button) {
  button_->setCheckable(state.kind != ControlKind::kButton);
  // Capturing this is sound because the base class destructor deletes the button, and the
  // connection ends with it. The event's control id is filled in by Send.
  QObject::connect(button_, &QAbstractButton::clicked, button_, [this] {
    if (Applying()) return;
    InputEvent event;
    event.type = InputEvent::Type::kClick;
    Send(event);
  });
}

void QtButtonControl::Update(const ControlState& state, const ControlState*) {
  QString label = ToQString(state.label);
  if (button_->text() != label) button_->setText(label);
  QFont font = ToQFont(state.font);
  if (button_->font() != font) button_->setFont(font);
  bool checked = state.value != 0;
  // Any value other than 0 counts as checked. For an unchecked box the sequence is click, event,
  // picture with value 1, and only then setChecked(true). A push button is not checkable, so its
  // value is ignored.
  if (button_->isCheckable() && button_->isChecked() != checked) button_->setChecked(checked);
}

}  // namespace display
