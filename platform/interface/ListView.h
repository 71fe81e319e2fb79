// A list of self-drawing rows with a selection. Selecting rows sends the selection message;
// invoking a row (double-click or Enter) sends the invocation message. Rows are drawn when they
// are about to be shown, so a long list is never drawn whole.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "platform/app/Invoker.h"
#include "platform/interface/ListItem.h"
#include "platform/interface/View.h"

enum list_view_type { B_SINGLE_SELECTION_LIST, B_MULTIPLE_SELECTION_LIST };

class BListView : public BView, public BInvoker {
 public:
  BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
            uint32_t resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
            uint32_t flags = B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
  ~BListView() override;  // the items are the caller's

  bool AddItem(BListItem* item);
  bool AddItem(BListItem* item, int32_t index);
  BListItem* RemoveItem(int32_t index);
  bool RemoveItem(BListItem* item);
  bool RemoveItems(int32_t index, int32_t count);
  void MakeEmpty();
  // Empties the list and deletes its rows, for lists whose rows belong to whoever filled them.
  void DeleteAllItems();
  int32_t CountItems() const { return static_cast<int32_t>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  BListItem* ItemAt(int32_t index) const;
  BListItem* FirstItem() const { return ItemAt(0); }
  BListItem* LastItem() const { return ItemAt(CountItems() - 1); }
  int32_t IndexOf(const BListItem* item) const;
  bool HasItem(const BListItem* item) const { return IndexOf(item) >= 0; }

  // The index'th selected row, or -1.
  int32_t CurrentSelection(int32_t index = 0) const;
  void Select(int32_t index, bool extend = false);
  void Select(int32_t from, int32_t to, bool extend);
  void Deselect(int32_t index);
  void DeselectAll();
  bool IsItemSelected(int32_t index) const;
  virtual void SelectionChanged() {}

  void SetSelectionMessage(BMessage* message) { selectionMessage_.reset(message); }
  BMessage* SelectionMessage() const { return selectionMessage_.get(); }
  uint32_t SelectionCommand() const { return selectionMessage_ ? selectionMessage_->what : 0; }
  void SetInvocationMessage(BMessage* message) { SetMessage(message); }
  BMessage* InvocationMessage() const { return Message(); }
  uint32_t InvocationCommand() const { return Command(); }
  list_view_type ListType() const { return type_; }

  // Draws the row again if it is shown.
  void InvalidateItem(int32_t index);
  void ScrollToSelection();
  void ScrollTo(int32_t index);
  int32_t TopRow() const { return topRow_; }
  BRect ItemFrame(int32_t index);

  void SetFont(const BFont* font, uint32_t mask = B_FONT_ALL) override;
  // A list made wider or narrower draws its rows again at the new width when they are next
  // shown; a selected row at once.
  void FrameResized(float width, float height) override;
  void HandleInput(const display::InputEvent& event) override;
  // Up and Down select the row above or below the selected one, Page Up and Page Down the row a
  // page away, Home and End the first and the last row (each sending the selection message and
  // scrolling the row into view); Return invokes the selected row. Other keys go to the parent.
  void KeyDown(const char* bytes, int32_t numBytes) override;

  // Draws rows first to last (inclusive, clamped) that have no current drawing.
  void DrawRows(int32_t first, int32_t last);

 protected:
  display::ControlKind Kind() const override { return display::ControlKind::kListView; }
  void FillState(display::ControlState& state) const override;
  BHandler* DefaultTarget() const override;
  void AddInvokeFields(BMessage* message) const override;

 private:
  void DrawRow(int32_t index);
  // Selects the row if it is not, and sends the invocation message for it.
  void InvokeRow(int32_t index);
  // The row a key that moves the selection goes to from the selected row (the first row when
  // none is selected, but for End); -1 for other keys.
  int32_t RowForKey(char key) const;
  void ItemsMoved(int32_t from);
  void RowChanged(int32_t index);
  void ChangeSelection(const std::set<int32_t>& selection);
  void UpdateTops() const;
  int32_t VisibleRowCount() const;

  list_view_type type_;
  std::vector<BListItem*> items_;
  std::set<int32_t> selection_;
  std::unique_ptr<BMessage> selectionMessage_;
  int32_t topRow_ = 0;

  mutable std::vector<float> tops_;  // top of each row; tops_.size() == items + 1 when valid
  mutable bool topsValid_ = false;
  // While every row has the same height, a row's top is computed, not looked up.
  float uniformHeight_ = -1;  // the rows' common height; -1 while they differ or there are none
  int32_t drawnCount_ = 0;    // rows holding a drawing; none means no row needs to be looked at

  // The last picture's rows, and the chunks that changed since.
  mutable std::shared_ptr<display::ListRows> rows_;
  mutable std::set<size_t> dirtyChunks_;
  mutable bool allChunksDirty_ = true;
  int32_t invokeIndex_ = -1;
};
