#include "platform/interface/ListView.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/app/AppDefs.h"
#include "platform/interface/HeadlessWindowTest.h"
#include "platform/interface/InterfaceDefs.h"

namespace {

using display::InputEvent;
using testing_support::HeadlessWindowTest;
using testing_support::kSettleLimit;

constexpr uint32_t kSelected = FourCharCode("Msel");
constexpr uint32_t kInvoked = FourCharCode("Minv");
constexpr uint32_t kProbe = FourCharCode("prob");

// What the rows drew, as a thread list's items keep the row last drawn selected.
struct DrawLog {
  std::atomic<int> draws{0};
  std::atomic<int> lastDrawnSelected{-1};
};

class RecordingItem : public BListItem {
 public:
  RecordingItem(int number, DrawLog* log) : number_(number), log_(log) {}
  void DrawItem(BView* owner, BRect frame, bool) override {
    ++log_->draws;
    if (IsSelected()) log_->lastDrawnSelected = number_;
    owner->MovePenTo(frame.left + 2, frame.bottom - 2);
    owner->DrawString(("row " + std::to_string(number_)).c_str());
  }

 private:
  int number_;
  DrawLog* log_;
};

class ListViewTest : public HeadlessWindowTest {
 protected:
  void SetUp() override {
    HeadlessWindowTest::SetUp();
    list_ = new BListView(BRect(0, 0, 300, 200), "ThreadList");
    list_->SetSelectionMessage(new BMessage(kSelected));
    list_->SetInvocationMessage(new BMessage(kInvoked));
    window_->AddChild(list_);
  }
  void TearDown() override {
    HeadlessWindowTest::TearDown();
    for (BListItem* item : items_) delete item;
  }
  void AddRows(int count) {
    for (int i = 0; i < count; ++i) {
      items_.push_back(new RecordingItem(static_cast<int>(items_.size()), &log_));
      list_->AddItem(items_.back());
    }
  }
  bool RequestRows(int first, int last) {
    InputEvent event;
    event.type = InputEvent::Type::kRequestRows;
    event.controlId = list_->ViewId();
    event.value = first;
    event.value2 = last;
    return Deliver(std::move(event));
  }
  InputEvent Selecting(std::vector<int32_t> rows) {
    InputEvent event;
    event.type = InputEvent::Type::kSelect;
    event.controlId = list_->ViewId();
    event.rows = std::move(rows);
    return event;
  }
  std::string RowText(int index) {
    const display::ControlState* shown = Shown(list_);
    if (shown == nullptr || !shown->rows) return "(no list)";
    auto row = shown->rows->Row(index);
    return row ? display::DrawnText(row->drawing) : "(not drawn)";
  }

  BListView* list_ = nullptr;
  std::vector<BListItem*> items_;
  DrawLog log_;
};

TEST_F(ListViewTest, RowsAreNotDrawnUntilTheDisplayAsksForThem) {
  AddRows(10);
  Show();
  EXPECT_EQ(log_.draws.load(), 0);
  ASSERT_NE(Shown(list_), nullptr);
  EXPECT_EQ(Shown(list_)->rows->count, 10);
  EXPECT_EQ(RowText(0), "(not drawn)");

  ASSERT_TRUE(RequestRows(2, 4));
  EXPECT_EQ(log_.draws.load(), 3);
  EXPECT_EQ(RowText(1), "(not drawn)");
  EXPECT_EQ(RowText(2), "row 2");
  EXPECT_EQ(RowText(4), "row 4");
  EXPECT_EQ(RowText(5), "(not drawn)");
  ASSERT_TRUE(RequestRows(2, 4));
  EXPECT_EQ(log_.draws.load(), 3) << "rows already drawn were drawn again";
}

// Rows drawn before the user widened the window kept their old width (a thread row's dates
// stayed cut off). A change of width draws them again when they are next shown, the selected
// row at once; a change of height alone leaves them as they were.
TEST_F(ListViewTest, RowsDrawnBeforeAResizeAreDrawnAgainAtTheNewWidth) {
  list_->SetResizingMode(B_FOLLOW_ALL_SIDES);
  AddRows(10);
  Show();
  ASSERT_TRUE(RequestRows(0, 4));
  ASSERT_TRUE(display::DeliverInput(windowId_, Selecting({2})));
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  const int drawnBefore = log_.draws.load();
  auto rightOf = [this](int index) {
    auto row = Shown(list_)->rows->Row(index);
    return row ? row->frame.right : -1.0f;
  };
  ASSERT_EQ(rightOf(0), 300);

  auto resize = [this](int width, int height) {
    InputEvent event;
    event.type = InputEvent::Type::kResize;
    event.value = width;
    event.value2 = height;
    return Deliver(std::move(event));
  };
  ASSERT_TRUE(resize(400, 300));  // the window grows by 0 across and 0 down: nothing to do
  EXPECT_EQ(log_.draws.load(), drawnBefore);
  ASSERT_TRUE(resize(400, 350));  // taller only
  EXPECT_EQ(log_.draws.load(), drawnBefore);
  EXPECT_EQ(rightOf(0), 300);

  ASSERT_TRUE(resize(500, 350));  // 100 wider
  ASSERT_NE(Shown(list_), nullptr);
  EXPECT_EQ(Shown(list_)->frame.Width(), 400);
  // No row shows its old width: the selected one is drawn anew, the others wait to be asked for.
  EXPECT_EQ(rightOf(2), 400);
  EXPECT_TRUE(Shown(list_)->rows->Row(2)->selected);
  for (int row : {0, 1, 3, 4}) EXPECT_EQ(RowText(row), "(not drawn)") << row;
  ASSERT_TRUE(RequestRows(0, 4));
  for (int row = 0; row <= 4; ++row) EXPECT_EQ(rightOf(row), 400) << row;
  EXPECT_EQ(RowText(4), "row 4");
  EXPECT_EQ(RowText(5), "(not drawn)") << "rows never drawn are still left for later";
}

// What a row records while it is drawn selected must be in place before the next message.
TEST_F(ListViewTest, SelectingARowDrawsItBeforeTheNextMessage) {
  AddRows(10);
  std::vector<int> seenByProbe;
  window_->onMessage = [this, &seenByProbe](BMessage* message) {
    if (message->what == kProbe) seenByProbe.push_back(log_.lastDrawnSelected.load());
  };
  Show();
  ASSERT_TRUE(display::DeliverInput(windowId_, Selecting({3})));
  ASSERT_EQ(window_->PostMessage(kProbe), B_OK);
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  ASSERT_TRUE(display::DeliverInput(windowId_, Selecting({7})));
  ASSERT_EQ(window_->PostMessage(kProbe), B_OK);
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  EXPECT_EQ(seenByProbe, (std::vector<int>{3, 7}));

  const display::ControlState* shown = Shown(list_);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->selection, std::vector<int32_t>{7});
  ASSERT_NE(shown->rows->Row(7), nullptr);
  EXPECT_TRUE(shown->rows->Row(7)->selected);
  ASSERT_NE(shown->rows->Row(3), nullptr);
  EXPECT_FALSE(shown->rows->Row(3)->selected) << "the row that lost the selection was not redrawn";

  auto selections = MessagesWith(kSelected);
  ASSERT_EQ(selections.size(), 2u);
  EXPECT_EQ(selections[0].GetInt32("index", -1), 3);
  EXPECT_EQ(selections[1].GetInt32("index", -1), 7);
}

TEST_F(ListViewTest, SelectionByProgramCodeDrawsAtOnceToo) {
  AddRows(5);
  Show();
  ASSERT_TRUE(window_->Lock());
  list_->Select(2);
  EXPECT_EQ(log_.lastDrawnSelected.load(), 2);
  EXPECT_EQ(list_->CurrentSelection(), 2);
  window_->Unlock();
  EXPECT_EQ(RowText(2), "row 2");
}

TEST_F(ListViewTest, InvokingARowSendsTheInvocationMessageWithItsIndex) {
  AddRows(6);
  Show();
  InputEvent invoke;
  invoke.type = InputEvent::Type::kInvokeRow;
  invoke.controlId = list_->ViewId();
  invoke.value = 4;
  ASSERT_TRUE(Deliver(invoke));
  auto invocations = MessagesWith(kInvoked);
  ASSERT_EQ(invocations.size(), 1u);
  EXPECT_EQ(invocations[0].GetInt32("index", -1), 4);
  EXPECT_EQ(Shown(list_)->selection, std::vector<int32_t>{4});
  // A row out of range is no invocation.
  invoke.value = 6;
  ASSERT_TRUE(Deliver(invoke));
  EXPECT_EQ(MessagesWith(kInvoked).size(), 1u);
}

// The keys move the selection as the display's list does, each move that changes it sending the
// selection message and scrolling the row into view; Return invokes the selected row.
TEST_F(ListViewTest, KeysMoveTheSelectionAndReturnInvokesTheSelectedRow) {
  AddRows(40);
  Show();
  ASSERT_TRUE(Deliver(InputEvent::Type::kFocus, list_));
  ASSERT_TRUE(window_->Lock());
  const int32_t rowHeight = static_cast<int32_t>(items_[0]->Height());
  window_->Unlock();
  ASSERT_GT(rowHeight, 0);
  // A page is the rows the list shows but one.
  const int32_t page = 200 / rowHeight;
  struct Case {
    char key;
    int32_t selected;
  };
  const Case cases[] = {
      {B_DOWN_ARROW, 0}, {B_DOWN_ARROW, 1},  {B_PAGE_DOWN, 1 + page}, {B_UP_ARROW, page},
      {B_END, 39},       {B_DOWN_ARROW, 39}, {B_PAGE_DOWN, 39},       {B_PAGE_UP, 39 - page},
      {B_HOME, 0},       {B_UP_ARROW, 0},    {B_PAGE_UP, 0},
  };
  size_t messages = 0;
  int32_t last = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << int(c.key));
    ASSERT_TRUE(Press(c.key));
    const display::ControlState* shown = Shown(list_);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->selection, std::vector<int32_t>{c.selected});
    if (c.selected != last) ++messages;
    last = c.selected;
    EXPECT_EQ(MessagesWith(kSelected).size(), messages);
    ASSERT_TRUE(window_->Lock());
    const int32_t top = list_->TopRow();
    window_->Unlock();
    EXPECT_LE(top, c.selected);
    EXPECT_LT(c.selected, top + page);
  }
  ASSERT_TRUE(Press(B_DOWN_ARROW));
  ASSERT_TRUE(Press(B_RETURN));
  auto invocations = MessagesWith(kInvoked);
  ASSERT_EQ(invocations.size(), 1u);
  EXPECT_EQ(invocations[0].GetInt32("index", -1), 1);
}

TEST_F(ListViewTest, KeysInAnEmptyListSendNothing) {
  Show();
  ASSERT_TRUE(Deliver(InputEvent::Type::kFocus, list_));
  for (char key : {B_DOWN_ARROW, B_UP_ARROW, B_END, B_HOME, B_PAGE_DOWN, B_RETURN}) {
    ASSERT_TRUE(Press(key));
  }
  EXPECT_TRUE(MessagesWith(kSelected).empty());
  EXPECT_TRUE(MessagesWith(kInvoked).empty());
}

// A change to one row of a long list must not rebuild the picture of the others.
TEST_F(ListViewTest, ChangeToOneRowOfALongListSharesAllOtherChunks) {
  AddRows(100'000);
  Show();
  ASSERT_TRUE(RequestRows(0, 40));
  auto before = Picture();
  auto beforeRows = display::FindControl(*before->root, list_->ViewId())->rows;
  ASSERT_EQ(beforeRows->count, 100'000);

  ASSERT_TRUE(display::DeliverInput(windowId_, Selecting({70'000})));
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  auto after = Picture();
  auto afterRows = display::FindControl(*after->root, list_->ViewId())->rows;
  ASSERT_EQ(afterRows->chunks.size(), beforeRows->chunks.size());
  size_t changedChunk = 70'000 / display::ListRows::kChunkSize;
  for (size_t chunk = 0; chunk < afterRows->chunks.size(); ++chunk) {
    if (chunk == changedChunk) {
      EXPECT_NE(afterRows->chunks[chunk], beforeRows->chunks[chunk]);
    } else {
      ASSERT_EQ(afterRows->chunks[chunk], beforeRows->chunks[chunk]) << "chunk " << chunk;
    }
  }
  EXPECT_LT(log_.draws.load(), 100) << "the long list was drawn whole";

  // Drawing a shown row again changes its own chunk only.
  auto beforeRedraw = afterRows;
  ASSERT_TRUE(window_->Lock());
  list_->InvalidateItem(10);
  window_->Unlock();
  auto redrawn = display::FindControl(*Picture()->root, list_->ViewId())->rows;
  EXPECT_NE(redrawn->chunks[0], beforeRedraw->chunks[0]);
  for (size_t chunk = 1; chunk < redrawn->chunks.size(); ++chunk) {
    ASSERT_EQ(redrawn->chunks[chunk], beforeRedraw->chunks[chunk]) << "chunk " << chunk;
  }
}

TEST_F(ListViewTest, RemovingAndInsertingRowsShiftsTheSelection) {
  AddRows(10);
  Show();
  ASSERT_TRUE(window_->Lock());
  list_->Select(5);
  BListItem* chosen = list_->ItemAt(5);
  auto* inserted = new RecordingItem(100, &log_);
  items_.push_back(inserted);
  ASSERT_TRUE(list_->AddItem(inserted, 2));
  EXPECT_EQ(list_->CurrentSelection(), 6);
  EXPECT_EQ(list_->ItemAt(6), chosen);
  EXPECT_TRUE(chosen->IsSelected());
  BRect frame = list_->ItemFrame(6);
  window_->Unlock();
  // The selected row is shown where it now lies.
  ASSERT_TRUE(RequestRows(0, 10));
  const display::ControlState* shown = Shown(list_);
  EXPECT_EQ(shown->selection, std::vector<int32_t>{6});
  auto row = shown->rows->Row(6);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->selected);
  EXPECT_EQ(row->frame.top, frame.top);
  EXPECT_EQ(RowText(6), "row 5");

  ASSERT_TRUE(window_->Lock());
  BListItem* removed = list_->RemoveItem(0);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(list_->CurrentSelection(), 5);
  EXPECT_EQ(list_->ItemAt(5), chosen);
  window_->Unlock();
  EXPECT_EQ(Shown(list_)->selection, std::vector<int32_t>{5});

  // Removing the selected row leaves nothing selected.
  ASSERT_TRUE(window_->Lock());
  EXPECT_EQ(list_->RemoveItem(5), chosen);
  EXPECT_EQ(list_->CurrentSelection(), -1);
  EXPECT_FALSE(chosen->IsSelected());
  window_->Unlock();
  EXPECT_TRUE(Shown(list_)->selection.empty());
}

}  // namespace

namespace {

// A row that keeps the height it was given, whatever the list's font.
class TallItem : public BStringItem {
 public:
  TallItem(const char* text, float height) : BStringItem(text), height_(height) {}
  void Update(BView*, const BFont*) override { SetHeight(height_); }

 private:
  float height_;
};

// Rows of one height have computed tops; a row of another height must end that shortcut, and
// rows after it must lie below it, also once it is gone again.
TEST_F(ListViewTest, RowFramesFollowRowsOfDifferentHeights) {
  std::vector<std::unique_ptr<BListItem>> rows;
  for (float height : {10.0f, 10.0f, 30.0f, 10.0f}) {
    rows.push_back(std::make_unique<TallItem>("row", height));
  }
  ASSERT_TRUE(window_->Lock());
  for (auto& row : rows) list_->AddItem(row.get());
  EXPECT_EQ(list_->ItemFrame(1).top, 10);
  EXPECT_EQ(list_->ItemFrame(2).top, 20);
  EXPECT_EQ(list_->ItemFrame(2).bottom, 49);
  EXPECT_EQ(list_->ItemFrame(3).top, 50);
  list_->RemoveItem(2);
  EXPECT_EQ(list_->ItemFrame(2).top, 20);
  EXPECT_EQ(list_->ItemFrame(2).bottom, 29);
  list_->MakeEmpty();
  window_->Unlock();
}

}  // namespace
