// List views on the Qt display: rows replayed from their drawing, drawn a screen at a time even
// for a million rows, and selection and invocation going to the program.
#include <QImage>
#include <QTableView>
#include <QScrollBar>
#include <QTest>
#include <atomic>

#include "platform/display/qt/QtTestSupport.h"
#include "platform/interface/ListView.h"
#include "platform/interface/ScrollView.h"

namespace {

using qttest::PumpFor;
using qttest::PumpUntil;
using qttest::RecordingWindow;

constexpr uint32_t kSelected = FourCharCode("sele");
constexpr uint32_t kInvoked = FourCharCode("invk");

// A row that fills itself with a colour of its own and counts how often rows are drawn.
class CountingItem : public BListItem {
 public:
  CountingItem(int index, std::atomic<int>* draws) : index_(index), draws_(draws) {}
  void DrawItem(BView* owner, BRect frame, bool) override {
    ++*draws_;
    owner->SetHighColor(IsSelected() ? make_color(0, 0, 200)
                                     : make_color(static_cast<uint8_t>(index_ % 200), 150, 0));
    owner->FillRect(frame);
    owner->SetHighColor(0, 0, 0);
    owner->DrawString(std::to_string(index_).c_str(), BPoint(frame.left + 4, frame.bottom - 3));
  }

 private:
  int index_;
  std::atomic<int>* draws_;
};

class QtListTest : public qttest::QtDisplayTest {
 protected:
  // A window with a list of `count` rows in a scroll view; the list is 200 pixels high.
  void MakeList(int count, list_view_type type = B_SINGLE_SELECTION_LIST) {
    window_ = new RecordingWindow(BRect(50, 50, 349, 269), "Threads");
    list_ = new BListView(BRect(5, 5, 264, 204), "tlist", type);
    list_->SetFontSize(12);  // 16-pixel rows, whatever size the plain font has
    list_->SetSelectionMessage(new BMessage(kSelected));
    list_->SetInvocationMessage(new BMessage(kInvoked));
    for (int i = 0; i < count; ++i) list_->AddItem(new CountingItem(i, &draws_));
    window_->AddChild(new BScrollView("scroll", list_, B_FOLLOW_NONE, 0, false, true));
    shown_ = Open(window_);
    ASSERT_NE(shown_, nullptr);
    view_ = Widget<QTableView>(shown_, "tlist");
    ASSERT_NE(view_, nullptr);
  }
  // Waits until the rows the list shows are drawn and painted.
  bool ShownRowsDrawn() {
    return PumpUntil([&] {
      int top = view_->verticalScrollBar()->value();
      for (int row = top; row < top + 5; ++row) {
        if (!view_->model()->data(view_->model()->index(row, 0)).isValid()) return false;
      }
      return true;
    });
  }
  QPoint RowCenter(int row) { return view_->visualRect(view_->model()->index(row, 0)).center(); }

  RecordingWindow* window_ = nullptr;
  BListView* list_ = nullptr;
  display::QtWindow* shown_ = nullptr;
  QTableView* view_ = nullptr;
  std::atomic<int> draws_{0};
};

// About one screen: 200 pixels of 16-pixel rows, and a row or two for partly shown ones.
constexpr int kScreenRows = 200 / 16 + 2;

TEST_F(QtListTest, MillionRowListDrawsOneScreenAtATime) {
  MakeList(1'000'000);
  ASSERT_TRUE(ShownRowsDrawn());
  PumpFor(50);
  EXPECT_EQ(view_->model()->rowCount(), 1'000'000);
  EXPECT_LE(draws_.load(), kScreenRows);
  EXPECT_EQ(view_->model()->data(view_->model()->index(0, 0)).toString(), "0");
  // The scroll view's bar is the list's own.
  EXPECT_EQ(view_->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

  int before = draws_.load();
  view_->verticalScrollBar()->setValue(500'000);
  ASSERT_TRUE(ShownRowsDrawn());
  PumpFor(50);
  EXPECT_LE(draws_.load() - before, kScreenRows);
  EXPECT_EQ(view_->model()->data(view_->model()->index(500'003, 0)).toString(), "500003");
  EXPECT_FALSE(view_->model()->data(view_->model()->index(250'000, 0)).isValid());
  window_->Lock();
  EXPECT_EQ(list_->TopRow(), 500'000);  // the program knows where the user scrolled to
  window_->Unlock();
}

// What the widget paints is what the items drew: each row's own colour, at the row's place.
TEST_F(QtListTest, RowsArePaintedFromTheirDrawing) {
  MakeList(30);
  ASSERT_TRUE(ShownRowsDrawn());
  QImage image = view_->viewport()->grab().toImage();
  for (int row : {0, 3, 7}) {
    QRect rect = view_->visualRect(view_->model()->index(row, 0));
    EXPECT_EQ(rect.height(), 16);
    EXPECT_EQ(QColor(image.pixel(rect.right() - 2, rect.top() + 1)), QColor(row, 150, 0))
        << "row " << row;
  }
}

TEST_F(QtListTest, ClickSelectsAndDoubleClickOrEnterInvokes) {
  MakeList(40);
  ASSERT_TRUE(ShownRowsDrawn());
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, RowCenter(3));
  ASSERT_TRUE(PumpUntil([&] { return window_->Count(kSelected) == 1; }));
  window_->Lock();
  EXPECT_EQ(list_->CurrentSelection(), 3);
  window_->Unlock();
  // The selected row is drawn again at once, and painted so.
  EXPECT_TRUE(PumpUntil([&] {
    QImage image = view_->viewport()->grab().toImage();
    QRect rect = view_->visualRect(view_->model()->index(3, 0));
    return QColor(image.pixel(rect.right() - 2, rect.top() + 1)) == QColor(0, 0, 200);
  }));

  // A double click is a click and a second press that Qt reports as a double click.
  QTest::mousePress(view_->viewport(), Qt::LeftButton, {}, RowCenter(5));
  QTest::mouseRelease(view_->viewport(), Qt::LeftButton, {}, RowCenter(5));
  QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, RowCenter(5));
  ASSERT_TRUE(PumpUntil([&] { return window_->Count(kInvoked) == 1; }));
  EXPECT_EQ(window_->Messages().back().indexes, std::vector<int32_t>{5});

  QTest::keyClick(view_, Qt::Key_Down);
  ASSERT_TRUE(PumpUntil([&] {
    window_->Lock();
    bool moved = list_->CurrentSelection() == 6;
    window_->Unlock();
    return moved;
  }));
  QTest::keyClick(view_, Qt::Key_Return);
  ASSERT_TRUE(PumpUntil([&] { return window_->Count(kInvoked) == 2; }));
  EXPECT_EQ(window_->Messages().back().indexes, std::vector<int32_t>{6});
}

// The program's own selection and scrolling show on screen and are not sent back as input.
TEST_F(QtListTest, ProgramSelectionShowsWithoutEcho) {
  MakeList(500);
  ASSERT_TRUE(ShownRowsDrawn());
  Change(window_, [&] {
    list_->Select(300);
    list_->ScrollToSelection();
  });
  ASSERT_TRUE(PumpUntil([&] {
    QModelIndexList selected = view_->selectionModel()->selectedIndexes();
    return selected.size() == 1 && selected[0].row() == 300 &&
           view_->verticalScrollBar()->value() == 300;
  }));
  ASSERT_TRUE(ShownRowsDrawn());
  PumpFor(100);
  EXPECT_EQ(window_->Count(kSelected), 1);  // the program's own Select, nothing more
}

TEST_F(QtListTest, MultipleSelectionListTakesControlClicks) {
  MakeList(20, B_MULTIPLE_SELECTION_LIST);
  ASSERT_TRUE(ShownRowsDrawn());
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, RowCenter(2));
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCenter(4));
  EXPECT_TRUE(PumpUntil([&] {
    window_->Lock();
    bool both = list_->IsItemSelected(2) && list_->IsItemSelected(4) && !list_->IsItemSelected(3);
    window_->Unlock();
    return both;
  }));
}

}  // namespace
