#include "platform/display/qt/QtWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "platform/display/qt/PictureToQt.h"
#include "platform/display/qt/QtKeys.h"

// Offers a key to Qt's shortcuts as the keyboard does, before the key goes to a widget; true when
// a shortcut took it. Qt's own test library types its keys through it (qtestkeyboard.h).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods,
                                               const QString& text = QString(),
                                               bool autorep = false, ushort count = 1);

namespace display {
namespace {

Qt::WindowFlags FlagsFor(const WindowState& picture) {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (picture.kind == WindowKind::kBordered) flags = Qt::Window | Qt::FramelessWindowHint;
  if (picture.floating) {
    // The status panel: above the program's other windows, never the keyboard's.
    flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
            Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
  } else if (!picture.modal) {
    flags |= Qt::WindowMinimizeButtonHint;
  }
  if (picture.closable && !picture.floating) flags |= Qt::WindowCloseButtonHint;
  if (picture.zoomable && picture.resizable && !picture.floating && !picture.modal) {
    flags |= Qt::WindowMaximizeButtonHint;
  }
  if (picture.avoidsFocus) flags |= Qt::WindowDoesNotAcceptFocus;
  return flags;
}

// Sets a flag for as long as it lives.
class ApplyingScope {
 public:
  explicit ApplyingScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~ApplyingScope() { flag_ = old_; }

 private:
  bool& flag_;
  bool old_;
};

}  // namespace

QtWindow::QtWindow(uint64_t windowId) : QWidget(nullptr), windowId_(windowId) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  QObject::connect(qApp, &QApplication::focusChanged, this,
                   [this](QWidget*, QWidget* now) { FocusMoved(now); });
  // Qt sends the focus-in event, with its reason, before it tells of the move.
  qApp->installEventFilter(this);
}

// Children go first, so that no control deletes a widget Qt has deleted with its parent.
QtWindow::~QtWindow() {
  RemoveControl(rootId_);
  controls_.clear();
}

void QtWindow::Apply(std::shared_ptr<const WindowState> picture) {
  if (!picture || (picture_ && picture->version < picture_->version)) return;
  ApplyingScope applying(applying_);
  picture_ = std::move(picture);
  const WindowState& state = *picture_;
  if (state.root) {
    if (rootId_ != 0 && rootId_ != state.root->id) RemoveControl(rootId_);
    rootId_ = state.root->id;
    ApplyControl(state.root, nullptr, this, 0);
  }
  ApplyWindow(state);
  ApplyFocus(state.focusId);
}

void QtWindow::ApplyWindow(const WindowState& state) {
  QString title = ToQString(state.title);
  if (windowTitle() != title) setWindowTitle(title);
  setObjectName(title);

  Qt::WindowFlags flags = FlagsFor(state);
  Qt::WindowModality modality = state.modal ? Qt::ApplicationModal : Qt::NonModal;
  // Qt adds hints of its own to the flags it is given: compare with what was asked last.
  bool restyle = !styled_ || flags != styledFlags_ || windowModality() != modality;
  if (restyle) {
    styled_ = true;
    styledFlags_ = flags;
    // Qt hides a window whose flags change; it is shown again below.
    bool wasVisible = isVisible();
    if (wasVisible) hide();
    setWindowFlags(flags);
    setWindowModality(modality);
    setAttribute(Qt::WA_ShowWithoutActivating, state.floating || state.avoidsFocus);
    if (wasVisible) show();
  }

  QRect frame = ToQRect(state.frame);
  if (!state.resizable) {
    if (minimumSize() != frame.size() || maximumSize() != frame.size()) {
      setFixedSize(frame.size());
    }
  } else {
    // Limits in the window's own measure (a width of 590 is 591 pixels), as its frame.
    auto pixels = [](float length) {
      return static_cast<int>(std::clamp<double>(std::lround(length) + 1, 1, QWIDGETSIZE_MAX));
    };
    QSize least(pixels(state.minWidth), pixels(state.minHeight));
    QSize most(pixels(state.maxWidth), pixels(state.maxHeight));
    if (minimumSize() != least) setMinimumSize(least);
    if (maximumSize() != most) setMaximumSize(most);
  }
  // The program places its windows; between its moves and resizes the user may move and resize
  // them.
  if (!placed_ || state.placement != placement_) {
    QRect target = frame;
    // A resize by the program keeps the place the user may have moved the window to.
    if (placed_ && state.frame.LeftTop() == pictureOrigin_) target.moveTopLeft(geometry().topLeft());
    setGeometry(target);
    placedFrame_ = frame;
    placement_ = state.placement;
    placed_ = true;
  }
  pictureOrigin_ = state.frame.LeftTop();

  if (state.shown && !isVisible()) {
    show();
  } else if (!state.shown && isVisible()) {
    hide();
  }
}

void QtWindow::ApplyControl(const std::shared_ptr<const ControlState>& state,
                            const ControlState* parent, QWidget* container, uint64_t parentId) {
  auto found = controls_.find(state->id);
  QtControl* control = found == controls_.end() ? nullptr : found->second.get();
  if (control != nullptr && (control->ParentId() != parentId || !control->Fits(*state))) {
    RemoveControl(state->id);
    control = nullptr;
  }
  if (control == nullptr) {
    auto made = QtControl::Create(*this, *state, container);
    control = made.get();
    control->SetParentId(parentId);
    owners_.insert(control->Widget(), state->id);
    owners_.insert(control->FocusWidget(), state->id);
    controls_[state->id] = std::move(made);
  } else if (control->Applied() == state &&
             (parent == nullptr || parent->kind != ControlKind::kScrollView)) {
    // Pictures share the parts that did not change: nothing below here did. (The targets of a
    // scroll view take their frame from their siblings too.)
    return;
  }
  control->Apply(state, parent);

  std::vector<uint64_t> childIds;
  childIds.reserve(state->children.size());
  for (const auto& child : state->children) childIds.push_back(child->id);
  std::vector<uint64_t> old = control->ChildIds();
  for (uint64_t oldId : old) {
    if (std::find(childIds.begin(), childIds.end(), oldId) != childIds.end()) continue;
    auto gone = controls_.find(oldId);
    if (gone != controls_.end() && gone->second->ParentId() == state->id) RemoveControl(oldId);
  }
  for (const auto& child : state->children) {
    ApplyControl(child, state.get(), control->Container(), state->id);
  }
  // The control may have been made anew meanwhile; look it up again.
  auto self = controls_.find(state->id);
  if (self != controls_.end()) self->second->ChildIds() = std::move(childIds);
}

void QtWindow::RemoveControl(uint64_t controlId) {
  auto found = controls_.find(controlId);
  if (found == controls_.end()) return;
  std::vector<uint64_t> children = found->second->ChildIds();
  for (uint64_t child : children) {
    auto it = controls_.find(child);
    if (it != controls_.end() && it->second->ParentId() == controlId) RemoveControl(child);
  }
  found = controls_.find(controlId);
  if (found == controls_.end()) return;
  owners_.remove(found->second->Widget());
  owners_.remove(found->second->FocusWidget());
  controls_.erase(found);
  if (controlId == rootId_) rootId_ = 0;
}

void QtWindow::ApplyFocus(uint64_t focusId) {
  if (focusId == appliedFocus_) return;
  appliedFocus_ = focusId;
  sentFocus_ = focusId;
  auto found = controls_.find(focusId);
  if (found == controls_.end()) return;
  if (QWidget* widget = found->second->FocusWidget()) widget->setFocus(Qt::OtherFocusReason);
}

bool QtWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    focusReason_ = static_cast<QFocusEvent*>(event)->reason();
  }
  return QWidget::eventFilter(watched, event);
}

void QtWindow::FocusMoved(QWidget* now) {
  if (applying_ || now == nullptr || now->window() != this) return;
  // A window that becomes active gets from Qt the focus it had, or its first field. That is not
  // the user's doing, and the window may have moved its focus meanwhile (its picture on the way):
  // the program's focus is shown again instead of being overridden.
  if (focusReason_ == Qt::ActiveWindowFocusReason) {
    auto program = controls_.find(appliedFocus_);
    if (program == controls_.end()) return;
    QWidget* widget = program->second->FocusWidget();
    if (widget == nullptr || widget == now || widget->isAncestorOf(now)) return;
    ApplyingScope applying(applying_);
    widget->setFocus(Qt::OtherFocusReason);
    return;
  }
  for (const QWidget* widget = now; widget != nullptr && widget != this;
       widget = widget->parentWidget()) {
    auto owner = owners_.find(widget);
    if (owner == owners_.end()) continue;
    if (owner.value() == sentFocus_) return;
    sentFocus_ = owner.value();
    InputEvent event;
    event.type = InputEvent::Type::kFocus;
    event.controlId = owner.value();
    Send(std::move(event));
    return;
  }
}

bool QtWindow::RequestShownRows() {
  bool asked = false;
  for (const auto& [id, control] : controls_) asked |= control->RequestShownRows();
  return asked;
}

QWidget* QtWindow::ControlWidget(uint64_t controlId) const {
  auto found = controls_.find(controlId);
  return found == controls_.end() ? nullptr : found->second->Widget();
}

void QtWindow::PressKey(char key, bool command) {
  QtKeyStroke stroke = ToQtKey(key);
  if (stroke.key == 0) return;
  // A user types into the window in front.
  if (!isActiveWindow()) {
    raise();
    QApplication::setActiveWindow(this);
  }
  QWidget* target = focusWidget() != nullptr ? focusWidget() : this;
  Qt::KeyboardModifiers modifiers = stroke.modifiers;
  if (command) {
    // A menu shortcut's letter is the same in either case: Ctrl with the key alone.
    modifiers = Qt::ControlModifier;
    stroke.text.clear();
  }
  if (qt_sendShortcutOverrideEvent(target, 0, stroke.key, modifiers, stroke.text)) return;
  QKeyEvent press(QEvent::KeyPress, stroke.key, modifiers, stroke.text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, stroke.key, modifiers, stroke.text);
  QCoreApplication::sendEvent(target, &release);
}

void QtWindow::keyPressEvent(QKeyEvent* event) {
  const std::string bytes = KeyBytes(*event);
  if (bytes.empty() || !picture_) {
    QWidget::keyPressEvent(event);
    return;
  }
  InputEvent key;
  key.type = InputEvent::Type::kKey;
  if (bytes.size() == 1) {
    key.key = bytes[0];
  } else {
    key.text = bytes;
  }
  Send(std::move(key));
  event->accept();
}

void QtWindow::Send(InputEvent event) {
  if (applying_) return;
  DeliverInput(windowId_, std::move(event));
}

void QtWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!picture_ || !picture_->resizable) return;
  QSize size = event->size();
  QRect shown = ToQRect(picture_->frame);
  if (size == shown.size()) return;
  InputEvent resize;
  resize.type = InputEvent::Type::kResize;
  resize.value = size.width() - 1;
  resize.value2 = size.height() - 1;
  resize.shownByDisplay = true;
  Send(std::move(resize));
}

// The window keeps the place the user moved it to, to remember it; the display keeps it there.
void QtWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (!picture_ || !placed_) return;
  const QPoint at = geometry().topLeft();
  if (at == ToQRect(picture_->frame).topLeft()) return;
  InputEvent move;
  move.type = InputEvent::Type::kMove;
  move.value = at.x();
  move.value2 = at.y();
  Send(std::move(move));
}

void QtWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (!picture_ || !picture_->closable) return;
  InputEvent close;
  close.type = InputEvent::Type::kClose;
  Send(std::move(close));
}

}  // namespace display
