/*
 * Keeps a text edit in step with the picture's text, styles and colours, and sends the whole text
 * back when the user changes it. shown_ and runs_ describe what the widget was last known to hold:
 * Edited and Fill update shown_, Fill alone updates runs_, and Update compares both with the
 * picture to decide on a refill. A refill replaces the whole document, so Fill puts the cursor and
 * scroll position back afterwards.
 */
#include "platform/display/qt/QtTextViewControl.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

#include "platform/display/qt/PictureToQt.h"

namespace display {

QtTextViewControl::QtTextViewControl(QtControlHost& host, const ControlState& state,
                                     QWidget* parent)
    : QtTextViewControl(host, state, new QTextEdit(parent)) {}

QtTextViewControl::QtTextViewControl(QtControlHost& host, const ControlState& state,
                                     QTextEdit* edit)
    : QtControl(host, state, edit), edit_(edit) {
  edit_->setAcceptRichText(false);
  edit_->setFrameStyle(QFrame::NoFrame);
  edit_->document()->setDocumentMargin(3);
  QObject::connect(edit_, &QTextEdit::textChanged, edit_, [this] { Edited(); });
}

// Besides giving the frame, this sets the edit's own scroll bars to match those ScrolledFrame
// reports. A reported vertical bar stays visible even for short text; a horizontal one appears
// when a line is too wide.
BRect QtTextViewControl::FrameFor(const ControlState& state, const ControlState* parent) const {
  bool vertical = false, horizontal = false;
  BRect frame = ScrolledFrame(state, parent, &vertical, &horizontal);
  Qt::ScrollBarPolicy verticalPolicy = vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  Qt::ScrollBarPolicy horizontalPolicy =
      horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  if (edit_->verticalScrollBarPolicy() != verticalPolicy) {
    edit_->setVerticalScrollBarPolicy(verticalPolicy);
  }
  if (edit_->horizontalScrollBarPolicy() != horizontalPolicy) {
    edit_->setHorizontalScrollBarPolicy(horizontalPolicy);
  }
  return frame;
}

void QtTextViewControl::Edited() {
  if (Applying()) return;
  std::string text = edit_->toPlainText().toStdString();
  if (text == shown_) return;  // a change of format only
  // Noted before sending, so a picture that brings this text back does not count as new text; it
  // refills the widget only if its runs differ.
  shown_ = text;
  echo_.Sent(text);
  InputEvent event;
  event.type = InputEvent::Type::kSetText;
  event.text = std::move(text);
  Send(std::move(event));
}

void QtTextViewControl::Update(const ControlState& state, const ControlState*) {
  // setReadOnly changes the interaction flags itself, so the wanted flags are set after it.
  edit_->setReadOnly(!state.editable);
  Qt::TextInteractionFlags flags = Qt::NoTextInteraction;
  if (state.editable) {
    flags = Qt::TextEditorInteraction;
  } else if (state.selectable) {
    flags = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
  }
  if (edit_->textInteractionFlags() != flags) edit_->setTextInteractionFlags(flags);
  QTextEdit::LineWrapMode wrap = state.value ? QTextEdit::WidgetWidth : QTextEdit::NoWrap;
  if (edit_->lineWrapMode() != wrap) edit_->setLineWrapMode(wrap);
  QPalette palette = edit_->palette();
  palette.setColor(QPalette::Base, ToQColor(state.viewColor));
  palette.setColor(QPalette::Text, ToQColor(state.highColor));
  if (palette != edit_->palette()) edit_->setPalette(palette);

  // New text from the program replaces the widget's; new styles of the text the widget shows
  // restyle it. An older echo of the user's typing changes nothing.
  bool newText = echo_.ShouldApply(state.text) && state.text != shown_;
  bool newStyles = state.text == shown_ && state.runs != runs_;
  if (newText || newStyles) Fill(state);
}

// Each run becomes text inserted with its own format; the runs' offsets count the bytes of the
// UTF-8 text, which the pieces keep apart before Qt counts characters.
void QtTextViewControl::Fill(const ControlState& state) {
  // Clearing the document loses the cursor and scroll position, so both are read first.
  QTextCursor old = edit_->textCursor();
  int position = old.position();
  int scroll = edit_->verticalScrollBar()->value();
  QTextDocument* document = edit_->document();
  document->clear();
  QTextCursor cursor(document);
  cursor.beginEditBlock();
  std::vector<TextRun> runs = state.runs;
  // Text without runs is shown whole in the view's own font and colour.
  if (runs.empty()) runs.push_back(TextRun{0, state.font, state.highColor});
  size_t size = state.text.size();
  for (size_t i = 0; i < runs.size(); ++i) {
    // Offsets are held within the text: for 10 bytes and runs at 0, 4 and 12 the pieces are 0 to 4
    // and 4 to 10, and the third is empty and skipped. Bytes before the first run's offset take
    // that run's format.
    size_t from = std::min(static_cast<size_t>(std::max(runs[i].offset, 0)), size);
    size_t to = i + 1 < runs.size() ? std::min(static_cast<size_t>(std::max(runs[i + 1].offset, 0)),
                                               size)
                                    : size;
    if (i == 0) from = 0;
    if (to <= from) continue;
    QTextCharFormat format;
    format.setFont(ToQFont(runs[i].font));
    format.setForeground(ToQColor(runs[i].color));
    cursor.insertText(ToQString(state.text.substr(from, to - from)), format);
  }
  cursor.endEditBlock();
  QTextCursor restored(document);
  // The count includes the final paragraph mark: "abc" counts 4, so a cursor that stood at 8 goes
  // to 3.
  restored.setPosition(std::min(position, document->characterCount() - 1));
  edit_->setTextCursor(restored);
  // Setting the cursor can scroll the view to it, so the scroll value comes last.
  edit_->verticalScrollBar()->setValue(scroll);
  // The picture's own runs are kept, not the substitute made for an empty list, which would differ
  // from the next picture and cause a refill each time.
  runs_ = state.runs;
  shown_ = state.text;
}

}  // namespace display
