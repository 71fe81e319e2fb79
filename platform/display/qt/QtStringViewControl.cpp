#include "platform/display/qt/QtStringViewControl.h"

#include <QFontMetrics>
#include <QLabel>

#include "platform/display/qt/PictureToQt.h"

namespace display {
namespace {

// The alignments a string view keeps in its value: left, right, centre.
Qt::Alignment AlignmentFor(int32_t value) {
  switch (value) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

}  // namespace

QtStringViewControl::QtStringViewControl(QtControlHost& host, const ControlState& state,
                                         QWidget* parent)
    : QtStringViewControl(host, state, new QLabel(parent)) {}

QtStringViewControl::QtStringViewControl(QtControlHost& host, const ControlState& state,
                                         QLabel* label)
    : QtControl(host, state, label), label_(label) {
  label_->setTextFormat(Qt::PlainText);
  label_->setAutoFillBackground(true);
  label_->setContentsMargins(0, 0, 0, 0);
}

void QtStringViewControl::Update(const ControlState& state, const ControlState*) {
  // A string view is one line: a line break in its text shows as a blank, not as a second line
  // drawn over the view below.
  QString text = ToQString(state.text);
  text.replace(QLatin1String("\r\n"), QLatin1String(" "));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  if (label_->text() != text) label_->setText(text);
  Qt::Alignment alignment = AlignmentFor(state.value);
  if (label_->alignment() != alignment) label_->setAlignment(alignment);
  QFont font = ToQFont(state.font);
  if (label_->font() != font) label_->setFont(font);
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, ToQColor(state.highColor));
  palette.setColor(QPalette::Window, ToQColor(state.viewColor));
  if (palette != label_->palette()) label_->setPalette(palette);
  // A text longer than the view can be read whole where the pointer rests on it.
  bool cut = QFontMetrics(font).horizontalAdvance(text) > ToQRect(state.frame).width();
  QString tip = cut ? text : QString();
  if (label_->toolTip() != tip) label_->setToolTip(tip);
}

}  // namespace display
