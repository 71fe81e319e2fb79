// What a window keeps of where the user put it: a move by the user follows into its frame without
// the display being asked to place it again, the present size made the smallest, the last frame
// handed to the closing hook, and a list row's tooltip carried in its drawing.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "platform/interface/HeadlessWindowTest.h"
#include "platform/interface/ListItem.h"
#include "platform/interface/ListView.h"
#include "platform/interface/Window.h"

namespace {

using display::InputEvent;
using testing_support::HeadlessWindowTest;

// Adds events made of two whole numbers, a position for kMove and a size for kResize, and passes
// on the result of Deliver so that a test can assert it.
class WindowPlaceTest : public HeadlessWindowTest {
 protected:
  bool Event(InputEvent::Type type, int value, int value2) {
    InputEvent event;
    event.type = type;
    event.value = value;
    event.value2 = value2;
    return Deliver(std::move(event));
  }
};

TEST_F(WindowPlaceTest, TheUsersMoveIsKeptInTheFrameAndNotPlacedAgain) {
  Show();
  const uint64_t placement = Picture()->placement;
  ASSERT_TRUE(Event(InputEvent::Type::kMove, 200, 150));
  // The move keeps the size of 400x300: 200 + 400 = 600 and 150 + 300 = 450.
  EXPECT_EQ(Picture()->frame, BRect(200, 150, 600, 450));
  EXPECT_EQ(Picture()->placement, placement) << "the display already shows it there";
  ASSERT_TRUE(window_->Lock());
  EXPECT_EQ(window_->Frame(), BRect(200, 150, 600, 450));
  window_->MoveTo(10, 10);
  window_->Unlock();
  // MoveTo raised placement_, and Unlock published it in this thread, so there is nothing to wait
  // for.
  EXPECT_GT(Picture()->placement, placement) << "the program's own move is placed";
}

TEST_F(WindowPlaceTest, ThePresentSizeBecomesTheSmallest) {
  ASSERT_TRUE(window_->Lock());
  // Set before Show, when nothing is published yet; the limits reach the display with the first
  // picture.
  window_->KeepAtLeastPresentSize();
  window_->Unlock();
  Show();
  EXPECT_EQ(Picture()->minWidth, 400);
  EXPECT_EQ(Picture()->minHeight, 300);
  EXPECT_GE(Picture()->maxWidth, 4000);
  EXPECT_GE(Picture()->maxHeight, 4000);
  ASSERT_TRUE(Event(InputEvent::Type::kResize, 100, 100));
  // Both sides are clamped up to the minimum, so the frame is the starting one again.
  EXPECT_EQ(Picture()->frame, BRect(20, 20, 420, 320));
  ASSERT_TRUE(Event(InputEvent::Type::kResize, 1600, 1200));
  EXPECT_EQ(Picture()->frame, BRect(20, 20, 1620, 1220));
}

TEST_F(WindowPlaceTest, TheClosingHookGetsTheLastFrame) {
  std::mutex mutex;
  std::vector<BRect> frames;
  ASSERT_TRUE(window_->Lock());
  // The hook runs in the window's thread while `frames` belongs to the test's, hence the mutex.
  window_->WhenClosed([&](BRect frame) {
    std::lock_guard<std::mutex> lock(mutex);
    frames.push_back(frame);
  });
  window_->Unlock();
  Show();
  ASSERT_TRUE(Event(InputEvent::Type::kMove, 50, 60));
  ASSERT_TRUE(Event(InputEvent::Type::kResize, 500, 400));
  EXPECT_TRUE(BLooper::QuitAndWait(windowId_, testing_support::kSettleLimit));
  std::lock_guard<std::mutex> lock(mutex);
  // Position from the move, size from the resize: 50 + 500 = 550 and 60 + 400 = 460. Comparing the
  // whole vector also checks that the hook ran exactly once.
  EXPECT_EQ(frames, std::vector<BRect>{BRect(50, 60, 550, 460)});
}

// Keeps the tip's pointer without copying the text, so the string must outlive the item. A null
// tip means DrawToolTip is not called.
class TipItem : public BListItem {
 public:
  explicit TipItem(const char* tip) : tip_(tip) {}
  void DrawItem(BView* owner, BRect frame, bool) override {
    owner->MovePenTo(frame.left + 2, frame.bottom - 2);
    owner->DrawString("cut>");
    if (tip_ != nullptr) owner->DrawToolTip(tip_);
  }

 private:
  const char* tip_;
};

TEST_F(WindowPlaceTest, ARowsTooltipIsCarriedInItsDrawingAndDrawsNoText) {
  auto* list = new BListView(BRect(10, 10, 200, 200), "list");
  // The items live on the test's stack, while the list stays in the window beyond the test body.
  TipItem withTip("the whole subject"), withoutTip(nullptr);
  ASSERT_TRUE(window_->Lock());
  list->AddItem(&withTip);
  list->AddItem(&withoutTip);
  window_->AddChild(list);
  window_->Unlock();
  Show();
  InputEvent request;
  request.type = InputEvent::Type::kRequestRows;
  request.controlId = list->ViewId();
  request.value = 0;
  request.value2 = 1;
  ASSERT_TRUE(Deliver(std::move(request)));
  const display::ControlState* shown = Shown(list);
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(shown->rows);
  ASSERT_TRUE(shown->rows->Row(0));
  ASSERT_TRUE(shown->rows->Row(1));
  // The tip must not show up in the row's text, though both are in the same drawing.
  EXPECT_EQ(display::DrawnText(shown->rows->Row(0)->drawing), "cut>");
  EXPECT_EQ(display::DrawnToolTip(shown->rows->Row(0)->drawing), "the whole subject");
  EXPECT_EQ(display::DrawnToolTip(shown->rows->Row(1)->drawing), "");
  ASSERT_TRUE(window_->Lock());
  // Takes the items out under the lock before they go out of scope; otherwise the list would be
  // left with pointers to destroyed items.
  list->MakeEmpty();
  window_->Unlock();
}

}  // namespace
