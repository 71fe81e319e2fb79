// A list row's tooltip on the Qt display: the text a row's drawing gives as its tooltip is what
// the view's model answers for the tooltip role; a row without one has none.
#include <QTableView>

#include "platform/display/qt/QtTestSupport.h"
#include "platform/interface/ListView.h"
#include "platform/interface/ScrollView.h"

namespace {

using qttest::PumpUntil;
using qttest::RecordingWindow;

// Draws its number; odd rows are cut and carry their whole text as the tooltip.
class CutItem : public BListItem {
 public:
  explicit CutItem(int index) : index_(index) {}
  void DrawItem(BView* owner, BRect frame, bool) override {
    const std::string number = std::to_string(index_);
    owner->DrawString((index_ % 2 ? number + ">" : number).c_str(),
                      BPoint(frame.left + 4, frame.bottom - 3));
    if (index_ % 2) owner->DrawToolTip(("row " + number + ", whole").c_str());
  }

 private:
  int index_;
};

using QtListToolTipTest = qttest::QtDisplayTest;

TEST_F(QtListToolTipTest, TheModelGivesEachRowsToolTip) {
  auto* window = new RecordingWindow(BRect(50, 50, 349, 269), "Threads");
  auto* list = new BListView(BRect(5, 5, 264, 204), "tlist");
  for (int i = 0; i < 6; ++i) list->AddItem(new CutItem(i));
  window->AddChild(new BScrollView("scroll", list, B_FOLLOW_NONE, 0, false, true));
  display::QtWindow* shown = Open(window);
  ASSERT_NE(shown, nullptr);
  QTableView* view = Widget<QTableView>(shown, "tlist");
  ASSERT_NE(view, nullptr);
  QAbstractItemModel* model = view->model();
  ASSERT_TRUE(PumpUntil([&] { return model->data(model->index(5, 0)).isValid(); }));
  for (int row = 0; row < 6; ++row) {
    SCOPED_TRACE(row);
    const QVariant tip = model->data(model->index(row, 0), Qt::ToolTipRole);
    const std::string text = model->data(model->index(row, 0)).toString().toStdString();
    if (row % 2) {
      EXPECT_EQ(tip.toString().toStdString(), "row " + std::to_string(row) + ", whole");
      EXPECT_EQ(text, std::to_string(row) + ">");
    } else {
      EXPECT_FALSE(tip.isValid());
      EXPECT_EQ(text, std::to_string(row));
    }
  }
  window->Lock();
  list->DeleteAllItems();
  window->Unlock();
}

}  // namespace
