/*
 * Builds a modal dialog from an alert request and reports which button the user chose. Button
 * clicks, Escape and the close box all end in Choose, which lets just the first answer through.
 * Dismiss sets the same flag without reporting, so an alert closed that way stays silent.
 * Finishing the dialog schedules its own deletion, so it must be created with new and not be used
 * by its owner afterwards.
 */
#include "platform/display/qt/QtAlertDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/display/qt/PictureToQt.h"

namespace display {
namespace {

QStyle::StandardPixmap IconFor(AlertKind kind) {
  switch (kind) {
    case AlertKind::kWarning: return QStyle::SP_MessageBoxWarning;
    case AlertKind::kStop: return QStyle::SP_MessageBoxCritical;
    case AlertKind::kIdea: return QStyle::SP_MessageBoxQuestion;
    // An alert of kind kEmpty does not get here, since the constructor leaves its icon out.
    default: return QStyle::SP_MessageBoxInformation;
  }
}

}  // namespace

QString QtAlertDialog::TextAsHtml(const AlertRequest& request) {
  const std::string& text = request.text;
  std::vector<TextRun> runs = request.runs;
  // Text without runs is treated as a single run with the default font and colour, so the loop
  // below needs no special case.
  if (runs.empty()) runs.push_back(TextRun{});
  QString html;
  for (size_t i = 0; i < runs.size(); ++i) {
    // A run reaches from its own offset to the next run's offset, and the last one to the end of
    // the text. With 10 bytes of text and offsets 0 and 4 the pieces are bytes 0 to 3 and 4 to 9.
    // The first run starts at 0 whatever its offset says, so no leading text is lost, and other
    // offsets are clamped to the text.
    size_t from = i == 0 ? 0 : std::min(static_cast<size_t>(std::max(runs[i].offset, 0)),
                                        text.size());
    size_t to = i + 1 < runs.size()
                    ? std::min(static_cast<size_t>(std::max(runs[i + 1].offset, 0)), text.size())
                    : text.size();
    if (to <= from) continue;
    QFont font = ToQFont(runs[i].font);
    // Offsets count bytes of the std::string, so the piece is cut before it is converted to
    // QString.
    QString piece = ToQString(text.substr(from, to - from)).toHtmlEscaped();
    // This has to follow the escaping, which would otherwise turn the tag into visible text.
    piece.replace('\n', "<br>");
    html += QString("<span style=\"font-family:'%1'; font-size:%2px; font-weight:%3; color:%4\">")
                .arg(font.family().toHtmlEscaped())
                .arg(font.pixelSize())
                .arg(font.bold() ? 700 : 400)
                .arg(ToQColor(runs[i].color).name());
    html += piece + "</span>";
  }
  return html;
}

QtAlertDialog::QtAlertDialog(const AlertRequest& request, std::function<void(int32_t)> onAnswer)
    : QDialog(nullptr), onAnswer_(std::move(onAnswer)), escapeButton_(request.escapeButton) {
  setWindowTitle(ToQString(request.title));
  setObjectName("alert");
  setWindowModality(Qt::ApplicationModal);
  connect(this, &QDialog::finished, this, &QObject::deleteLater);

  auto* top = new QHBoxLayout;
  if (request.kind != AlertKind::kEmpty) {
    auto* icon = new QLabel(this);
    icon->setObjectName("icon");
    icon->setPixmap(style()->standardIcon(IconFor(request.kind)).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
  }
  auto* text = new QLabel(this);
  text->setObjectName("text");
  text->setTextFormat(Qt::RichText);
  text->setText(TextAsHtml(request));
  text->setWordWrap(true);
  text->setMinimumWidth(260);
  top->addWidget(text, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (size_t i = 0; i < request.buttons.size(); ++i) {
    auto* button = new QPushButton(ToQString(request.buttons[i]), this);
    button->setObjectName(QString("button%1").arg(i));
    int32_t index = static_cast<int32_t>(i);
    connect(button, &QPushButton::clicked, this, [this, index] { Choose(index); });
    // The rightmost button is the default, as on the original platform.
    bool last = i + 1 == request.buttons.size();
    // Push buttons in a QDialog are auto-default unless told otherwise, and one with the focus
    // would then take over the Enter key from the last button.
    button->setAutoDefault(last);
    button->setDefault(last);
    buttons->addWidget(button);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
}

void QtAlertDialog::Choose(int32_t button) {
  if (answered_) return;
  // The flag is set before the callback runs, so a callback that leads back into Choose or Dismiss
  // cannot cause a second answer.
  answered_ = true;
  if (onAnswer_) onAnswer_(button);
  done(button);
}

// Escape and the close box.
void QtAlertDialog::reject() { Choose(escapeButton_); }

void QtAlertDialog::Dismiss() {
  // Setting the flag first means that a click or Escape arriving before the deferred deletion is
  // ignored.
  answered_ = true;
  done(-1);
}

}  // namespace display
