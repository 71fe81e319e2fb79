// Rows are drawn lazily: a row's drawing is recorded when the display asks for the rows it is
// about to show, when the row is selected or deselected, and when it is invalidated while shown.
// The picture holds the rows in chunks; only chunks with a changed row are rebuilt.
#include "platform/interface/ListView.h"

#include <algorithm>

#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/Window.h"

namespace {

// Whether the key moves a list's selection.
bool MovesSelection(char key) {
  return key == B_UP_ARROW || key == B_DOWN_ARROW || key == B_PAGE_UP || key == B_PAGE_DOWN ||
         key == B_HOME || key == B_END;
}

}  // namespace

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32_t resizingMode,
                     uint32_t flags)
    : BView(frame, name, resizingMode, flags), type_(type) {}

BListView::~BListView() = default;

bool BListView::AddItem(BListItem* item) { return AddItem(item, CountItems()); }

bool BListView::AddItem(BListItem* item, int32_t index) {
  // An index equal to CountItems() appends; a null item or an index outside 0 to CountItems() is
  // refused before anything changes.
  if (item == nullptr || index < 0 || index > CountItems()) return false;
  items_.insert(items_.begin() + index, item);
  BFont font;
  GetFont(&font);
  // Update may set the item's height for the list's font, so it must run before the height is
  // compared below.
  item->Update(this, &font);
  item->drawn_.reset();
  item->stale_ = true;
  if (items_.size() == 1) {
    uniformHeight_ = item->Height();
  } else if (item->Height() != uniformHeight_) {
    // Once heights differ, later items compare unequal to -1 too, so looked-up tops stay in use
    // until the list is emptied or SetFont measures all rows again.
    uniformHeight_ = -1;
  }
  // The selection holds indices, not items, so rows at or after the insertion point count one
  // higher: with row 5 selected, an insertion at 2 makes it row 6. An append shifts nothing.
  if (index < CountItems() - 1) {
    std::set<int32_t> shifted;
    for (int32_t selected : selection_) shifted.insert(selected >= index ? selected + 1 : selected);
    selection_ = std::move(shifted);
  }
  ItemsMoved(index);
  return true;
}

// Detaches the row and hands it back undeleted, deselected and without a drawing; an index out of
// range gives null. Selected rows behind it move down by one, and the row itself drops out of the
// selection.
BListItem* BListView::RemoveItem(int32_t index) {
  if (index < 0 || index >= CountItems()) return nullptr;
  BListItem* item = items_[index];
  items_.erase(items_.begin() + index);
  item->Deselect();
  // The count covers stale drawings as well, so it is adjusted while drawn_ still tells whether
  // the row had one.
  if (item->drawn_) --drawnCount_;
  item->drawn_.reset();
  if (items_.empty()) uniformHeight_ = -1;
  std::set<int32_t> shifted;
  for (int32_t selected : selection_) {
    if (selected != index) shifted.insert(selected > index ? selected - 1 : selected);
  }
  selection_ = std::move(shifted);
  ItemsMoved(index);
  return item;
}

// An item not in the list has index -1, which the other overload turns into null, so the result is
// false.
bool BListView::RemoveItem(BListItem* item) { return RemoveItem(IndexOf(item)) != nullptr; }

bool BListView::RemoveItems(int32_t index, int32_t count) {
  if (index < 0 || count < 0 || index + count > CountItems()) return false;
  // Each removal moves the next row into the same index, so the index stays put: removing 2 rows
  // at 3 takes the old rows 3 and 4.
  for (int32_t i = 0; i < count; ++i) RemoveItem(index);
  return true;
}

void BListView::MakeEmpty() {
  // Remembered now because the selection is cleared before SelectionChanged runs, so that an
  // override finds the list already empty.
  bool hadSelection = !selection_.empty();
  for (BListItem* item : items_) {
    item->Deselect();
    item->drawn_.reset();
  }
  items_.clear();
  drawnCount_ = 0;
  uniformHeight_ = -1;
  selection_.clear();
  topRow_ = 0;
  ItemsMoved(0);
  if (hadSelection) SelectionChanged();
}

void BListView::DeleteAllItems() {
  // MakeEmpty clears items_ and still touches each item, so the pointers are copied first and the
  // items deleted only afterwards.
  std::vector<BListItem*> items = items_;
  MakeEmpty();
  for (BListItem* item : items) delete item;
}

BListItem* BListView::ItemAt(int32_t index) const {
  if (index < 0 || index >= CountItems()) return nullptr;
  return items_[index];
}

int32_t BListView::IndexOf(const BListItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int32_t>(it - items_.begin());
}

// Counts through the selected rows in ascending order, so index 0 is the topmost selected row, not
// the one selected last.
int32_t BListView::CurrentSelection(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= selection_.size()) return -1;
  auto it = selection_.begin();
  std::advance(it, index);
  return *it;
}

void BListView::Select(int32_t index, bool extend) {
  if (index < 0 || index >= CountItems()) return;
  std::set<int32_t> selection;
  if (extend && type_ == B_MULTIPLE_SELECTION_LIST) selection = selection_;
  selection.insert(index);
  ChangeSelection(selection);
}

void BListView::Select(int32_t from, int32_t to, bool extend) {
  from = std::max(from, 0);
  to = std::min(to, CountItems() - 1);
  if (from > to) return;
  // A single-selection list takes only the first row of the clamped range: from -3 to 2 selects
  // row 0.
  if (type_ == B_SINGLE_SELECTION_LIST) {
    Select(from, false);
    return;
  }
  std::set<int32_t> selection;
  if (extend) selection = selection_;
  for (int32_t i = from; i <= to; ++i) selection.insert(i);
  ChangeSelection(selection);
}

void BListView::Deselect(int32_t index) {
  if (selection_.count(index) == 0) return;
  std::set<int32_t> selection = selection_;
  selection.erase(index);
  ChangeSelection(selection);
}

void BListView::DeselectAll() { ChangeSelection({}); }

bool BListView::IsItemSelected(int32_t index) const { return selection_.count(index) > 0; }

// The one path by which selecting and deselecting take effect. It indexes items_ unchecked, so
// callers must pass only rows that exist.
void BListView::ChangeSelection(const std::set<int32_t>& selection) {
  // Setting the same selection again draws nothing and sends no message.
  if (selection == selection_) return;
  // Both old and new rows need drawing, since one loses its mark and the other gains it: going
  // from {3} to {7} draws 3 and 7.
  std::set<int32_t> affected = selection_;
  affected.insert(selection.begin(), selection.end());
  for (int32_t index : selection_) items_[index]->Deselect();
  selection_ = selection;
  for (int32_t index : selection_) items_[index]->Select();
  // Rows whose selection changed are drawn at once, so that what they record while drawing is in
  // place before the next message.
  for (int32_t index : affected) DrawRow(index);
  StateChanged();
  SelectionChanged();
  if (selectionMessage_) Invoke(selectionMessage_.get());
}

void BListView::InvalidateItem(int32_t index) {
  BListItem* item = ItemAt(index);
  if (item == nullptr) return;
  if (item->drawn_) {
    DrawRow(index);
  } else {
    item->stale_ = true;
  }
}

void BListView::ScrollTo(int32_t index) {
  // In an empty list the inner minimum is -1, and the outer maximum brings it back to 0.
  topRow_ = std::max(0, std::min(index, CountItems() - 1));
  StateChanged();
}

void BListView::ScrollToSelection() {
  int32_t selected = CurrentSelection();
  if (selected < 0) return;
  int32_t visible = std::max(1, VisibleRowCount());
  // A row already in view leaves the position alone; otherwise the selected row becomes the top
  // row.
  if (selected < topRow_ || selected >= topRow_ + visible) ScrollTo(selected);
}

// An estimate that takes the first row's height for all rows and adds one for a partly shown row:
// 200 high with rows of 16 gives 12 + 1 = 13. The lower bound of 1 keeps a zero height from
// dividing.
int32_t BListView::VisibleRowCount() const {
  float rowHeight = items_.empty() ? 16 : std::max(1.0f, items_.front()->Height());
  return static_cast<int32_t>(Bounds().Height() / rowHeight) + 1;
}

// Adds up the heights when they are first needed after a change. The extra last entry is the end
// of the list, so that each row's bottom can be read from the next top: heights 10, 10, 30, 10
// give 0, 10, 20, 50, 60.
void BListView::UpdateTops() const {
  if (topsValid_) return;
  tops_.resize(items_.size() + 1);
  float top = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    tops_[i] = top;
    top += items_[i]->Height();
  }
  tops_[items_.size()] = top;
  topsValid_ = true;
}

BRect BListView::ItemFrame(int32_t index) {
  if (index < 0 || index >= CountItems()) return BRect();
  if (uniformHeight_ > 0) {
    float top = static_cast<float>(index) * uniformHeight_;
    // The bottom edge is one less than the next row's top: with a height of 10, row 1 runs from 10
    // to 19 and row 2 starts at 20.
    return BRect(0, top, Bounds().right, top + uniformHeight_ - 1);
  }
  UpdateTops();
  return BRect(0, tops_[index], Bounds().right, tops_[index + 1] - 1);
}

void BListView::SetFont(const BFont* font, uint32_t mask) {
  BView::SetFont(font, mask);
  BFont current;
  GetFont(&current);
  // Here -2 means that no row has been measured yet. The first row's height replaces it, and a
  // later row that differs sets -1.
  uniformHeight_ = items_.empty() ? -1 : -2;
  for (BListItem* item : items_) {
    item->Update(this, &current);
    item->drawn_.reset();
    item->stale_ = true;
    if (uniformHeight_ == -2) {
      uniformHeight_ = item->Height();
    } else if (item->Height() != uniformHeight_) {
      uniformHeight_ = -1;
    }
  }
  drawnCount_ = 0;
  ItemsMoved(0);
}

void BListView::FrameResized(float width, float height) {
  BView::FrameResized(width, height);
  if (drawnCount_ == 0) return;
  // A row's drawing is made for the width it had: every drawn row is drawn again when asked for.
  bool changed = false;
  for (size_t i = 0; i < items_.size(); ++i) {
    BListItem* item = items_[i];
    // The right edge kept in the drawing is compared, so a change of height alone marks nothing
    // stale.
    if (!item->drawn_ || item->drawn_->frame.right == Bounds().right) continue;
    item->stale_ = true;
    changed = true;
  }
  if (!changed) return;
  // Chunks of the last picture still hold the old drawings; rebuilding them leaves stale rows out
  // until they are drawn again.
  allChunksDirty_ = true;
  for (int32_t selected : selection_) DrawRow(selected);
  StateChanged();
}

void BListView::DrawRow(int32_t index) {
  BListItem* item = ItemAt(index);
  if (item == nullptr) return;
  // Each drawing goes into a new object, because pictures already handed out may share the old one
  // through their chunks.
  auto row = std::make_shared<display::ListRow>();
  row->frame = ItemFrame(index);
  row->selected = item->IsSelected();
  BFont font;
  GetFont(&font);
  display::DrawCommand start;
  start.op = display::DrawCommand::Op::kSetFont;
  start.font = display::ToFontSpec(font);
  // The recording opens with the list's font, so a row's drawing does not depend on what was drawn
  // before it.
  row->drawing.push_back(start);
  // While the target is set, what the item draws through this view is recorded in the row; it must
  // be cleared again before the row is handed on.
  SetRecordTarget(&row->drawing);
  item->DrawItem(this, row->frame, true);
  SetRecordTarget(nullptr);
  // Only a first drawing raises the count; a redrawn row was counted already.
  if (!item->drawn_) ++drawnCount_;
  item->drawn_ = row;
  item->stale_ = false;
  RowChanged(index);
}

void BListView::DrawRows(int32_t first, int32_t last) {
  first = std::max(first, 0);
  last = std::min(last, CountItems() - 1);
  for (int32_t i = first; i <= last; ++i) {
    if (items_[i]->stale_) DrawRow(i);
  }
}

// Called after rows from this index on were added, removed or measured again: it drops the
// computed tops and marks their drawings and chunks as out of date.
void BListView::ItemsMoved(int32_t from) {
  topsValid_ = false;
  // Rows after the change now lie elsewhere; their drawings (in the list's coordinates) are
  // redrawn when next asked for.
  for (size_t i = static_cast<size_t>(std::max(from, 0)); drawnCount_ > 0 && i < items_.size();
       ++i) {
    if (items_[i]->drawn_) items_[i]->stale_ = true;
  }
  size_t firstChunk = static_cast<size_t>(std::max(from, 0) / display::ListRows::kChunkSize);
  size_t chunkCount =
      (items_.size() + display::ListRows::kChunkSize - 1) / display::ListRows::kChunkSize;
  if (from == 0) {
    allChunksDirty_ = true;
  } else {
    // An insertion or removal shifts rows across chunk borders, so every chunk from the changed
    // one to the end is marked, and at least the changed one.
    for (size_t chunk = firstChunk; chunk < std::max(chunkCount, firstChunk + 1); ++chunk) {
      dirtyChunks_.insert(chunk);
    }
  }
  StateChanged();
}

void BListView::RowChanged(int32_t index) {
  dirtyChunks_.insert(static_cast<size_t>(index / display::ListRows::kChunkSize));
  StateChanged();
}

// Builds a new row table for each picture but shares the unchanged chunks with the last one. The
// cache members are mutable because this const method also updates them.
void BListView::FillState(display::ControlState& state) const {
  using display::ListRows;
  size_t chunkCount = (items_.size() + ListRows::kChunkSize - 1) / ListRows::kChunkSize;
  auto rows = std::make_shared<ListRows>();
  rows->count = CountItems();
  rows->chunks.resize(chunkCount);
  for (size_t chunk = 0; chunk < chunkCount; ++chunk) {
    bool reuse = !allChunksDirty_ && rows_ && chunk < rows_->chunks.size() &&
                 dirtyChunks_.count(chunk) == 0;
    if (reuse) {
      rows->chunks[chunk] = rows_->chunks[chunk];
      continue;
    }
    // With no row drawn anywhere, every chunk is empty: a new long list costs nothing to show.
    if (drawnCount_ == 0) continue;
    auto built = std::make_shared<ListRows::Chunk>();
    size_t first = chunk * ListRows::kChunkSize;
    size_t last = std::min(items_.size(), first + ListRows::kChunkSize);
    built->reserve(last - first);
    for (size_t i = first; i < last; ++i) {
      // A stale row goes in as null, so the picture never shows an outdated drawing; DrawRows
      // fills it in when asked for.
      built->push_back(items_[i]->stale_ ? nullptr : items_[i]->drawn_);
    }
    rows->chunks[chunk] = std::move(built);
  }
  rows_ = rows;
  // The marks are relative to rows_, so they are cleared only once it holds the table just built.
  dirtyChunks_.clear();
  allChunksDirty_ = false;
  state.rows = rows;
  state.selection.assign(selection_.begin(), selection_.end());
  state.multipleSelection = type_ == B_MULTIPLE_SELECTION_LIST;
  state.value = topRow_;
}

BHandler* BListView::DefaultTarget() const { return Window(); }

void BListView::AddInvokeFields(BMessage* message) const {
  message->AddPointer("source", this);
  // An invocation names only its own row, even when several are selected; a selection message
  // lists all selected rows in ascending order.
  if (invokeIndex_ >= 0) {
    message->AddInt32("index", invokeIndex_);
    return;
  }
  for (int32_t index : selection_) message->AddInt32("index", index);
}

void BListView::HandleInput(const display::InputEvent& event) {
  using Type = display::InputEvent::Type;
  switch (event.type) {
    case Type::kSelect: {
      std::set<int32_t> selection;
      for (int32_t row : event.rows) {
        // Rows outside the list are skipped, as ChangeSelection does not check them. A
        // single-selection list keeps the first valid row.
        if (row < 0 || row >= CountItems()) continue;
        selection.insert(row);
        if (type_ == B_SINGLE_SELECTION_LIST) break;
      }
      ChangeSelection(selection);
      return;
    }
    case Type::kInvokeRow:
      InvokeRow(event.value);
      return;
    case Type::kRequestRows:
      // The first row asked for is taken as the new scroll position.
      topRow_ = std::max(0, event.value);
      DrawRows(event.value, event.value2);
      return;
    default:
      return;
  }
}

void BListView::InvokeRow(int32_t index) {
  if (index < 0 || index >= CountItems()) return;
  // Selecting comes first, so any selection message goes out before the invocation message, and
  // while invokeIndex_ is still -1.
  if (!IsItemSelected(index)) ChangeSelection({index});
  if (Message() == nullptr) return;
  invokeIndex_ = index;
  Invoke();
  invokeIndex_ = -1;
}

// Needs a list with rows, as the last row would otherwise be -1; KeyDown checks this. With several
// rows selected, it moves from the topmost. If 13 rows are visible, a page is 12, so Page Down
// from row 1 goes to 13.
int32_t BListView::RowForKey(char key) const {
  const int32_t last = CountItems() - 1;
  const int32_t selected = CurrentSelection();
  // A page moves by the rows shown but one, so that a row of the old page stays in view.
  const int32_t page = std::max(1, VisibleRowCount() - 1);
  if (selected < 0) return key == B_END ? last : 0;
  switch (key) {
    case B_UP_ARROW:
      return std::max(0, selected - 1);
    case B_DOWN_ARROW:
      return std::min(last, selected + 1);
    case B_PAGE_UP:
      return std::max(0, selected - page);
    case B_PAGE_DOWN:
      return std::min(last, selected + page);
    case B_HOME:
      return 0;
    case B_END:
      return last;
    default:
      return -1;
  }
}

void BListView::KeyDown(const char* bytes, int32_t numBytes) {
  // Input of several bytes, such as a non-ASCII character in UTF-8, becomes 0, which matches no
  // list key and goes to BView.
  const char key = numBytes == 1 ? bytes[0] : 0;
  if (key == B_RETURN) {
    InvokeRow(CurrentSelection());
    return;
  }
  if (!MovesSelection(key)) {
    BView::KeyDown(bytes, numBytes);
    return;
  }
  if (IsEmpty()) return;
  // This replaces the whole selection. At either end the row stays the same, so no message is
  // sent, but the row is still scrolled into view.
  Select(RowForKey(key));
  ScrollToSelection();
}
