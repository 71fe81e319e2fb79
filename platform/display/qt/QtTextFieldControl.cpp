/*
 * Lays out a label and a line edit on a plain widget and keeps them in step with the picture.
 * Edits leave through Edited as the whole text and Enter leaves as a commit, while Update brings
 * the program's text in. echo_ stands between the two, so that a picture older than the typing
 * does not overwrite it. For hidden text the comparison is by length.
 */
#include "platform/display/qt/QtTextFieldControl.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

#include "platform/display/qt/PictureToQt.h"

namespace display {

// The field of a text control. While it holds stand-ins for a hidden text it empties itself
// before the first key that would edit it, so that the stand-ins never reach the program.
class QtFieldEdit : public QLineEdit {
 public:
  explicit QtFieldEdit(QWidget* parent) : QLineEdit(parent) {}
  bool holdsStandIns = false;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    bool edits = !event->text().isEmpty() || event->key() == Qt::Key_Backspace ||
                 event->key() == Qt::Key_Delete || event->matches(QKeySequence::Paste);
    // Enter carries text of its own and would count as an edit; leaving it out lets the user
    // commit a filled field without emptying it.
    bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (holdsStandIns && edits && !enter) {
      holdsStandIns = false;
      bool bare = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
      clear();
      // The field is already empty, so the base class would find nothing to delete and report no
      // edit. The signal is emitted here instead, and the program learns that the text is now
      // empty.
      if (bare) {
        emit textEdited(QString());
        return;
      }
    }
    QLineEdit::keyPressEvent(event);
  }
};

QtTextFieldControl::QtTextFieldControl(QtControlHost& host, const ControlState& state,
                                       QWidget* parent)
    : QtControl(host, state, new QWidget(parent)) {
  label_ = new QLabel(Widget());
  label_->setTextFormat(Qt::PlainText);
  field_ = new QtFieldEdit(Widget());
  field_->setObjectName(ToQString(state.name) + "-field");
  QObject::connect(field_, &QLineEdit::textEdited, field_,
                   [this](const QString& text) { Edited(text); });
  QObject::connect(field_, &QLineEdit::returnPressed, field_, [this] {
    if (Applying()) return;
    InputEvent event;
    event.type = InputEvent::Type::kCommit;
    Send(event);
  });
}

QWidget* QtTextFieldControl::FocusWidget() const { return field_; }

void QtTextFieldControl::Edited(const QString& text) {
  if (Applying()) return;
  InputEvent event;
  event.type = InputEvent::Type::kSetText;
  event.text = text.toStdString();
  // A hidden field's pictures carry only as many stand-ins as the text has bytes.
  echo_.Sent(field_->echoMode() == QLineEdit::Password ? std::string(event.text.size(), '*')
                                                        : event.text);
  Send(std::move(event));
}

void QtTextFieldControl::Update(const ControlState& state, const ControlState*) {
  QRect whole = ToQRect(state.frame);
  // With a frame 200 wide, a divider at 80.4 gives the label 80 and the field 120; a divider at
  // 250 is held to 200 and leaves the field no width.
  int divider = std::clamp(static_cast<int>(std::lround(state.divider)), 0, whole.width());
  label_->setGeometry(0, 0, divider, whole.height());
  field_->setGeometry(divider, 0, whole.width() - divider, whole.height());
  QString label = ToQString(state.label);
  if (label_->text() != label) label_->setText(label);
  label_->setVisible(divider > 0);
  QFont font = ToQFont(state.font);
  if (label_->font() != font) {
    label_->setFont(font);
    field_->setFont(font);
  }
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, ToQColor(state.highColor));
  if (palette != label_->palette()) label_->setPalette(palette);

  QLineEdit::EchoMode mode = state.masked ? QLineEdit::Password : QLineEdit::Normal;
  if (field_->echoMode() != mode) {
    field_->setEchoMode(mode);
    // What was noted as sent has the form of the old mode, plain text or stars, and cannot be
    // compared with pictures in the new one.
    echo_.Reset();
  }
  if (!echo_.ShouldApply(state.text)) return;
  QString text = ToQString(state.text);
  if (state.masked) {
    // Only the length is known; a field that already holds that many characters keeps them.
    if (static_cast<size_t>(field_->text().toUtf8().size()) == state.text.size()) return;
    field_->holdsStandIns = !text.isEmpty();
  } else {
    field_->holdsStandIns = false;
  }
  // setText moves the cursor to the end, so an equal text is left alone.
  if (field_->text() != text) field_->setText(text);
}

}  // namespace display
