#include "platform/display/qt/QtListControl.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QHeaderView>
#include <QTableView>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/display/qt/PictureToQt.h"
#include "platform/display/qt/QtListModel.h"
#include "platform/display/qt/QtRowDelegate.h"

namespace display {
namespace {

bool MovesSelection(int key) {
  return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
         key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
}

}  // namespace

// The rows as a one-column table: its rows are laid out by a header that keeps equal rows as one
// span, so a list of a million rows costs nothing to lay out (a QListView would place each row).
// Enter invokes the current row; the arrows, Page Up and Down, Home and End move the selection.
class QtRowListView : public QTableView {
 public:
  explicit QtRowListView(QWidget* parent) : QTableView(parent) {}
  std::function<void(int)> onInvoke;

  // The rows are this much wider than the list shows: its horizontal scroll range.
  void SetExtraWidth(int extra) {
    extra = std::max(0, extra);
    if (extra == extraWidth_) return;
    extraWidth_ = extra;
    // With no extra width the single column stretches to fill the view. Otherwise stretching must
    // be off, because a stretched last section ignores the width that FitColumn gives it.
    horizontalHeader()->setStretchLastSection(extra == 0);
    FitColumn();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QTableView::resizeEvent(event);
    FitColumn();
  }
  void FitColumn() {
    // The scroll range is the column's width less the viewport's: a viewport of 300 and an extra
    // of 120 give a column of 420 and a range of 120. It has to be worked out again on each
    // resize.
    if (extraWidth_ > 0) horizontalHeader()->resizeSection(0, viewport()->width() + extraWidth_);
  }

  void keyPressEvent(QKeyEvent* event) override {
    bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && currentIndex().isValid() && onInvoke) {
      onInvoke(currentIndex().row());
      return;
    }
    // A typed character is the program's (its list does not search by it), as is Space.
    const bool plain = (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0;
    if (plain && !event->text().isEmpty() && event->text().at(0).isPrint()) {
      event->ignore();
      return;
    }
    if (!MovesSelection(event->key())) {
      QTableView::keyPressEvent(event);
      return;
    }
    // With no row selected a move selects the first row (End the last), as the program's list
    // does; Qt would start from the row it made current without selecting it.
    const int rows = model() != nullptr ? model()->rowCount() : 0;
    if (rows > 0 && !selectionModel()->hasSelection()) {
      QModelIndex target = model()->index(event->key() == Qt::Key_End ? rows - 1 : 0, 0);
      selectionModel()->setCurrentIndex(
          target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      scrollTo(target);
    } else {
      QTableView::keyPressEvent(event);
    }
    // The key stays with the list even where it could not move (the program's list would count
    // from its own first selected row).
    event->accept();
  }

  // Rows are the table's only column: Home and End go to the first and the last row, where a
  // table goes to the row's first and last column.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    if (action == MoveHome || action == MoveEnd) modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(action, modifiers);
  }

 private:
  int extraWidth_ = 0;
};

// The view is made here so that the second constructor can pass it to the base as a widget and
// also keep it under its own type.
QtListControl::QtListControl(QtControlHost& host, const ControlState& state, QWidget* parent)
    : QtListControl(host, state, new QtRowListView(parent)) {}

QtListControl::QtListControl(QtControlHost& host, const ControlState& state, QtRowListView* view)
    : QtControl(host, state, view), view_(view) {
  model_ = new QtListModel(view_);
  delegate_ = new QtRowDelegate(*model_, view_);
  view_->setModel(model_);
  view_->setItemDelegate(delegate_);
  view_->horizontalHeader()->hide();
  view_->verticalHeader()->hide();
  view_->horizontalHeader()->setStretchLastSection(true);
  view_->verticalHeader()->setMinimumSectionSize(1);
  // Every row keeps the header's default size, so one call to setDefaultSectionSize sets the
  // height of the whole list.
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->verticalHeader()->setDefaultSectionSize(model_->RowHeight());
  view_->setShowGrid(false);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setWordWrap(false);
  view_->setCornerButtonEnabled(false);
  // ShownRows and the top row sent to the program depend on this mode; scrolling by pixel would
  // make the bar's value a pixel offset.
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setFrameStyle(QFrame::NoFrame);
  view_->setSelectionMode(state.multipleSelection ? QAbstractItemView::ExtendedSelection
                                                  : QAbstractItemView::SingleSelection);
  view_->viewport()->setAutoFillBackground(true);
  view_->onInvoke = [this](int row) { Invoke(row); };
  QObject::connect(view_, &QAbstractItemView::doubleClicked, view_,
                   [this](const QModelIndex& index) { Invoke(index.row()); });
  // This has to follow setModel, which gives the view a new selection model; a connection to the
  // earlier one would miss the user's selections.
  QObject::connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, view_,
                   [this] { SelectionEdited(); });
  QObject::connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, view_,
                   [this] { ScheduleRowCheck(); });
  // The range changes when rows are added or the view is resized, which can bring rows into view
  // without moving the bar's value.
  QObject::connect(view_->verticalScrollBar(), &QScrollBar::rangeChanged, view_,
                   [this] { ScheduleRowCheck(); });
}

BRect QtListControl::FrameFor(const ControlState& state, const ControlState* parent) const {
  bool vertical = false, horizontal = false;
  BRect frame = ScrolledFrame(state, parent, &vertical, &horizontal);
  // The program's horizontal bar gives the range the rows scroll sideways.
  int extra = 0;
  if (horizontal) {
    // The parent is read without a check here, so ScrolledFrame must set horizontal only when
    // there is one.
    for (const auto& sibling : parent->children) {
      if (sibling->kind == ControlKind::kScrollBar && !sibling->vertical &&
          sibling->targetId == state.id) {
        // The width is rounded to whole pixels: a range from 0 to 119.6 gives 120.
        extra = static_cast<int>(std::lround(sibling->rangeMax - sibling->rangeMin));
      }
    }
  }
  view_->SetExtraWidth(extra);
  // Bars are either on or off and not shown as needed, so the viewport does not change size by
  // itself as rows come and go.
  Qt::ScrollBarPolicy verticalPolicy = vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  Qt::ScrollBarPolicy horizontalPolicy =
      horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  if (view_->verticalScrollBarPolicy() != verticalPolicy) {
    view_->setVerticalScrollBarPolicy(verticalPolicy);
  }
  if (view_->horizontalScrollBarPolicy() != horizontalPolicy) {
    view_->setHorizontalScrollBarPolicy(horizontalPolicy);
  }
  return frame;
}

void QtListControl::Update(const ControlState& state, const ControlState*) {
  // ShownRows falls back on this height while the view is not visible or has no height yet.
  frameHeight_ = ToQRect(state.frame).height();
  QPalette palette = view_->viewport()->palette();
  palette.setColor(QPalette::Base, ToQColor(state.viewColor));
  palette.setColor(QPalette::Window, ToQColor(state.viewColor));
  if (palette != view_->viewport()->palette()) view_->viewport()->setPalette(palette);
  delegate_->SetStart(state.highColor, state.font);
  auto mode = state.multipleSelection ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection;
  if (view_->selectionMode() != mode) view_->setSelectionMode(mode);

  bool reset = false;
  if (state.rows != model_->Rows()) {
    // RequestShownRows compares this count, so the same range may be asked for again once the rows
    // have changed.
    ++rowsSeen_;
    // Rows take their height before a long list arrives: changing the height of rows already in
    // the view walks every one of them.
    if (model_->UpdateRowHeight(state.font.size)) {
      view_->verticalHeader()->setDefaultSectionSize(model_->RowHeight());
    }
    reset = model_->SetRows(state.rows);
    // The height is checked again with the new rows in the model; the header follows only if the
    // result has changed.
    if (model_->UpdateRowHeight(state.font.size)) {
      view_->verticalHeader()->setDefaultSectionSize(model_->RowHeight());
    }
    view_->viewport()->update();
  }
  if (reset) {
    // A list filled anew starts from what the program says: its selection and its top row.
    selection_.Reset();
    top_.Reset();
  }
  if (selection_.ShouldApply(state.selection)) ApplySelection(state.selection);
  // A top row outside the list is skipped. ShouldApply stands first in the condition, so it is
  // asked about every picture's value, even one out of range.
  if (top_.ShouldApply(state.value) && state.value >= 0 && state.value < model_->rowCount()) {
    view_->scrollTo(model_->index(state.value), QAbstractItemView::PositionAtTop);
  }
  ScheduleRowCheck();
}

void QtListControl::ApplySelection(const std::vector<int32_t>& rows) {
  QItemSelection selection;
  int count = model_->rowCount();
  // Consecutive rows are joined into one range: 2, 3, 4, 7 become 2 to 4 and 7. A run that starts
  // below 0 or ends past the last row is left out whole.
  for (size_t i = 0; i < rows.size();) {
    size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    if (rows[i] >= 0 && rows[j] < count) {
      selection.select(model_->index(rows[i]), model_->index(rows[j]));
    }
    i = j + 1;
  }
  QItemSelectionModel* model = view_->selectionModel();
  // One call replaces the old selection with all the ranges, and an empty list clears it.
  model->select(selection, QItemSelectionModel::ClearAndSelect);
  if (!rows.empty() && rows.front() >= 0 && rows.front() < count) {
    // The current row is what Enter invokes; NoUpdate moves it without touching the selection just
    // made.
    model->setCurrentIndex(model_->index(rows.front()), QItemSelectionModel::NoUpdate);
  }
}

void QtListControl::SelectionEdited() {
  // Changes made while a picture is being applied come from the program, and sending them would
  // return them as the user's input.
  if (Applying()) return;
  std::vector<int32_t> rows;
  for (const QModelIndex& index : view_->selectionModel()->selectedIndexes()) {
    rows.push_back(index.row());
  }
  // selectedIndexes promises no order, so the rows are sorted to give one selection the same list
  // each time.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // The rows are recorded before they are moved into the event below.
  selection_.Sent(rows);
  InputEvent event;
  event.type = InputEvent::Type::kSelect;
  event.rows = std::move(rows);
  Send(std::move(event));
}

void QtListControl::Invoke(int row) {
  // An invalid index has row -1, which is not sent.
  if (Applying() || row < 0) return;
  InputEvent event;
  event.type = InputEvent::Type::kInvokeRow;
  event.value = row;
  Send(std::move(event));
}

void QtListControl::ScheduleRowCheck() {
  if (checkScheduled_) return;
  checkScheduled_ = true;
  // The zero timer gathers the signals of one turn of the event loop into a single check, made
  // after the current handlers have finished. With view_ as its context, the call is dropped if
  // the view is destroyed first.
  QTimer::singleShot(0, view_, [this] {
    // The flag is cleared before the request, so a change that comes out of it can schedule
    // another check.
    checkScheduled_ = false;
    RequestShownRows();
  });
}

bool QtListControl::ShownRows(int* first, int* last) const {
  int count = model_->rowCount();
  if (count == 0) return false;
  // Rows scroll one at a time, so the bar's value is the top row.
  int top = std::clamp(view_->verticalScrollBar()->value(), 0, count - 1);
  int height = view_->viewport()->height() > 0 && view_->isVisible() ? view_->viewport()->height()
                                                                       : frameHeight_;
  // A partly shown row counts: a height of 100 with rows of 18 gives 117 / 18 = 6, so from top row
  // 10 the range is 10 to 15, cut off at the last row of the list.
  int shown = std::max(1, (height + model_->RowHeight() - 1) / model_->RowHeight());
  *first = top;
  *last = std::min(count - 1, top + shown - 1);
  return true;
}

bool QtListControl::RequestShownRows() {
  int first = 0, last = 0;
  if (!ShownRows(&first, &last) || !model_->Missing(first, last)) return false;
  // While the rows are unchanged, the same range is not asked for twice in a row, so repeated
  // checks do not flood the program before it answers.
  if (rowsSeen_ == askedOf_ && first == askedFirst_ && last == askedLast_) return false;
  askedOf_ = rowsSeen_;
  askedFirst_ = first;
  askedLast_ = last;
  // The program takes the first row asked for as its top row; its pictures echo it.
  top_.Sent(first);
  InputEvent event;
  event.type = InputEvent::Type::kRequestRows;
  event.value = first;
  event.value2 = last;
  Send(std::move(event));
  return true;
}

}  // namespace display
