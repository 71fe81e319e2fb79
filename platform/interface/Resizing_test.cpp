// Views follow their resizing modes when their window is resized, by the program or by the user
// through the display; windows that may not be resized keep their size.
#include <gtest/gtest.h>

#include "platform/interface/HeadlessWindowTest.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"

namespace {

using display::InputEvent;
using testing_support::HeadlessWindowTest;
using testing_support::RecordingWindow;

// The window is 400 by 300 (frame 20,20,420,320); every view starts at (100, 100, 200, 150).
const BRect kStart(100, 100, 200, 150);

// Adds helpers to the headless window fixture for placing a view at kStart and for delivering a
// resize as an input event.
class ResizingTest : public HeadlessWindowTest {
 protected:
  BView* AddView(uint32_t mode) {
    BView* view = new BView(kStart, "v", mode, 0);
    window_->AddChild(view);
    return view;
  }
  // The new size travels in value and value2. shownByDisplay says whether the display already
  // shows that size, as it does after a user's drag; passing false makes the request look like one
  // from a script, which the placement test depends on.
  bool Resize(int width, int height, bool shownByDisplay = true) {
    InputEvent event;
    event.type = InputEvent::Type::kResize;
    event.value = width;
    event.value2 = height;
    event.shownByDisplay = shownByDisplay;
    return Deliver(std::move(event));
  }
};

TEST_F(ResizingTest, EachModeKeepsItsSidesWhenTheWindowGrowsBy60And40) {
  struct Case {
    const char* name;
    uint32_t mode;
    BRect expected;
  };
  // Going from 400 by 300 to 460 by 340 adds 60 across and 40 down. A side that follows right or
  // bottom moves by the full amount, so right goes from 200 to 260; a centred view moves by half,
  // 30 and 20, which gives (130, 120, 230, 170).
  const Case cases[] = {
      {"none", B_FOLLOW_NONE, kStart},
      {"left top", B_FOLLOW_LEFT | B_FOLLOW_TOP, kStart},
      {"right", B_FOLLOW_RIGHT | B_FOLLOW_TOP, BRect(160, 100, 260, 150)},
      {"bottom", B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, BRect(100, 140, 200, 190)},
      {"right bottom", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(160, 140, 260, 190)},
      {"left right", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(100, 100, 260, 150)},
      {"top bottom", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(100, 100, 200, 190)},
      {"all", B_FOLLOW_ALL_SIDES, BRect(100, 100, 260, 190)},
      {"centred", B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(130, 120, 230, 170)},
  };
  // Filled in the order of the cases, so the same index finds a view and its expected frame in the
  // loops below.
  std::vector<BView*> views;
  for (const Case& c : cases) views.push_back(AddView(c.mode));
  Show();
  ASSERT_TRUE(Resize(460, 340));
  EXPECT_EQ(Picture()->frame, BRect(20, 20, 480, 360));
  for (size_t i = 0; i < views.size(); ++i) {
    // Stops the test here when the picture lacks the view, since the next line dereferences the
    // result.
    ASSERT_NE(Shown(views[i]), nullptr);
    EXPECT_EQ(Shown(views[i])->frame, cases[i].expected) << cases[i].name;
    EXPECT_EQ(views[i]->Frame(), cases[i].expected) << cases[i].name;
  }
  // Back to the first size: every view is where it started.
  ASSERT_TRUE(Resize(400, 300));
  // Shrinking by the same 60 and 40 has to undo the growth exactly, including the half steps of
  // the centred view.
  for (size_t i = 0; i < views.size(); ++i) {
    EXPECT_EQ(views[i]->Frame(), kStart) << cases[i].name;
  }
}

// A list in a scroll view that follows all sides grows inside it; the bars stay at its edges.
TEST_F(ResizingTest, NestedViewsFollowTheirParentsThatFollowTheWindow) {
  BView* list = new BView(BRect(10, 10, 110, 110), "list", B_FOLLOW_ALL_SIDES, 0);
  auto* scroll = new BScrollView("scroll", list, B_FOLLOW_ALL_SIDES, 0, true, true);
  window_->AddChild(scroll);
  // Read only after the scroll view is built, because its constructor moves the list to the border
  // inset: from (10, 10, 110, 110) to (2, 2, 102, 102) with the default border of 2.
  const BRect listBefore = list->Frame();
  const BRect vertical = scroll->ScrollBar(B_VERTICAL)->Frame();
  const BRect horizontal = scroll->ScrollBar(B_HORIZONTAL)->Frame();
  Show();
  ASSERT_TRUE(Resize(500, 350));
  EXPECT_EQ(list->Frame(), BRect(listBefore.left, listBefore.top, listBefore.right + 100,
                                 listBefore.bottom + 50));
  // The window grew by 100 and 50. The vertical bar keeps its width and moves right with the edge
  // while its bottom stretches: (103, 2, 116, 102) becomes (203, 2, 216, 152). The horizontal bar
  // does the reverse, moving down and stretching sideways.
  EXPECT_EQ(scroll->ScrollBar(B_VERTICAL)->Frame(),
            BRect(vertical.left + 100, vertical.top, vertical.right + 100, vertical.bottom + 50));
  EXPECT_EQ(scroll->ScrollBar(B_HORIZONTAL)->Frame(),
            BRect(horizontal.left, horizontal.top + 50, horizontal.right + 100,
                  horizontal.bottom + 50));
}

TEST_F(ResizingTest, TheUsersSizeStaysWithinTheWindowsLimits) {
  BView* view = AddView(B_FOLLOW_ALL_SIDES);
  ASSERT_TRUE(window_->Lock());
  // The order is least width, greatest width, least height, greatest height, as the expected sizes
  // below show.
  window_->SetSizeLimits(300, 600, 200, 500);
  window_->Unlock();
  Show();
  struct Case {
    int width, height;
    float shownWidth, shownHeight;
  };
  // One size below both limits, one above both and one between them. 100 by 100 is held at 300 by
  // 200, 5000 by 5000 at 600 by 500, and 450 by 250 passes unchanged.
  for (const Case& c : {Case{100, 100, 300, 200}, Case{5000, 5000, 600, 500},
                        Case{450, 250, 450, 250}}) {
    ASSERT_TRUE(Resize(c.width, c.height));
    EXPECT_EQ(Picture()->frame.Width(), c.shownWidth) << c.width;
    EXPECT_EQ(Picture()->frame.Height(), c.shownHeight) << c.height;
    EXPECT_EQ(Picture()->minWidth, 300);
    EXPECT_EQ(Picture()->maxHeight, 500);
  }
  // Only the net change from 400 by 300 to 450 by 250 counts: right goes from 200 to 250 and
  // bottom from 150 to 100. Passing through the limits on the way must leave no trace, even though
  // the smallest window was too low for the view's starting height.
  EXPECT_EQ(view->Frame(), BRect(100, 100, 250, 100));
}

// The display places a window only when the program moved or resized it, or when the size it
// showed is not the size the window took; a size the user gave stays the user's.
TEST_F(ResizingTest, PlacementGrowsOnlyForSizesTheDisplayDidNotShowItself) {
  ASSERT_TRUE(window_->Lock());
  window_->SetSizeLimits(300, 600, 200, 500);
  window_->Unlock();
  Show();
  const uint64_t first = Picture()->placement;
  ASSERT_TRUE(Resize(450, 250));
  EXPECT_EQ(Picture()->placement, first) << "the user's own size";
  // The height of 250 is allowed but the width is held at 300, so what the display showed differs
  // from what the window took.
  ASSERT_TRUE(Resize(100, 250));
  EXPECT_GT(Picture()->placement, first) << "held at the least width: the display must follow";
  const uint64_t second = Picture()->placement;
  // 500 by 300 lies within the limits, so the false flag is the only reason for the placement to
  // grow here.
  ASSERT_TRUE(Resize(500, 300, /*shownByDisplay=*/false));
  EXPECT_GT(Picture()->placement, second) << "a script's size";
  const uint64_t third = Picture()->placement;
  ASSERT_TRUE(window_->Lock());
  window_->ResizeTo(520, 320);
  window_->Unlock();
  EXPECT_GT(Picture()->placement, third) << "the program's own resize";
}

class FixedWindowTest : public ResizingTest {
 protected:
  // Runs in place of the inherited SetUp, so the backend, the window and its id all have to be set
  // here, with the window made not resizable from the start.
  void SetUp() override {
    display::SetBackend(&display_);
    window_ = new RecordingWindow("Fixed", B_NOT_RESIZABLE);
    windowId_ = window_->WindowId();
  }
};

TEST_F(FixedWindowTest, AWindowThatMayNotBeResizedKeepsItsSizeAndItsViews) {
  BView* view = AddView(B_FOLLOW_ALL_SIDES);
  Show();
  EXPECT_FALSE(Picture()->resizable);
  // Delivery still succeeds; the refusal shows only in the unchanged frame and view.
  ASSERT_TRUE(Resize(600, 500));
  EXPECT_EQ(Picture()->frame, BRect(20, 20, 420, 320));
  EXPECT_EQ(view->Frame(), kStart);
}

}  // namespace
