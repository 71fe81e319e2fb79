#include "platform/interface/Window.h"

#include <gtest/gtest.h>

#include "platform/interface/Button.h"
#include "platform/interface/HeadlessWindowTest.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/StringView.h"

namespace {

using display::InputEvent;

// A view that keeps the keys it gets, and passes on those it is told to.
class KeyView : public BView {
 public:
  KeyView(const char* name, bool passOn)
      : BView(BRect(0, 0, 100, 100), name, B_FOLLOW_NONE, B_NAVIGABLE), passOn_(passOn) {}
  void KeyDown(const char* bytes, int32_t numBytes) override {
    keys += std::string(bytes, static_cast<size_t>(numBytes));
    if (passOn_) BView::KeyDown(bytes, numBytes);
  }
  std::string keys;  // read under the window's lock

 private:
  bool passOn_;
};
using testing_support::HeadlessWindowTest;
using testing_support::kSettleLimit;

class WindowTest : public HeadlessWindowTest {
 protected:
  void SetUp() override {
    // The base SetUp has to run first, because the lines below already use window_.
    HeadlessWindowTest::SetUp();
    label_ = new BStringView(BRect(10, 10, 200, 25), "line1", "first");
    button_ = new BButton(BRect(10, 40, 90, 60), "QButton", "Close", nullptr);
    window_->AddChild(label_);
    window_->AddChild(button_);
  }
  BStringView* label_ = nullptr;
  BButton* button_ = nullptr;
};

TEST_F(WindowTest, ShownWindowIsInTheDisplayWithItsLooks) {
  EXPECT_EQ(Picture(), nullptr) << "a window is not shown before Show";
  Show();
  auto picture = Picture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->title, "Test window");
  EXPECT_TRUE(picture->shown);
  EXPECT_TRUE(picture->closable);
  EXPECT_EQ(display_.FindWindow("Test window"), picture);
  ASSERT_NE(Shown(label_), nullptr);
  EXPECT_EQ(Shown(label_)->text, "first");
}

// A change made under the lock reaches the display when the lock is released, not before.
TEST_F(WindowTest, ChangeUnderTheLockAppearsInThePictureWhenTheLockIsReleased) {
  Show();
  auto before = Picture();
  ASSERT_TRUE(window_->Lock());
  label_->SetText("second");
  // Only the pointer is compared, so this fails if any new picture was published while the lock
  // was still held, whatever it contains.
  EXPECT_EQ(Picture(), before);
  window_->Unlock();
  auto after = Picture();
  ASSERT_NE(after, before);
  EXPECT_GT(after->version, before->version);
  EXPECT_EQ(Shown(label_)->text, "second");

  // The control that did not change is handed over as it was.
  const display::ControlState* oldButton = display::FindControl(*before->root, button_->ViewId());
  const display::ControlState* newButton = display::FindControl(*after->root, button_->ViewId());
  // Equal addresses mean that both pictures share one state object for the button; an equal copy
  // would not pass. Holding before and after keeps both trees alive for the comparison.
  EXPECT_EQ(oldButton, newButton);
}

// Two locks need two unlocks. The first Unlock leaves the lock held, so the old picture must still
// be there; the second one releases it and publishes "nested".
TEST_F(WindowTest, NestedLocksPublishOnceTheOutermostIsReleased) {
  Show();
  auto before = Picture();
  ASSERT_TRUE(window_->Lock());
  ASSERT_TRUE(window_->Lock());
  label_->SetText("nested");
  window_->Unlock();
  EXPECT_EQ(Picture(), before);
  window_->Unlock();
  EXPECT_EQ(Shown(label_)->text, "nested");
}

TEST_F(WindowTest, CloseBoxAsksQuitRequestedAndARefusalKeepsTheWindow) {
  Show();
  window_->mayClose = false;
  ASSERT_TRUE(Deliver(InputEvent::Type::kClose, nullptr));
  // The count shows that the window was asked and refused, rather than the close event getting
  // lost.
  EXPECT_EQ(window_->quitAsked.load(), 1);
  EXPECT_TRUE(WindowAlive());
  EXPECT_NE(Picture(), nullptr);

  window_->mayClose = true;
  ASSERT_TRUE(Deliver(InputEvent::Type::kClose, nullptr));
  // Once the program is idle again the window has gone, from the display too.
  EXPECT_FALSE(WindowAlive());
  EXPECT_EQ(Picture(), nullptr) << "a closed window stays in the display";
}

TEST_F(WindowTest, WindowThatCannotBeClosedIgnoresTheCloseBox) {
  // This window is made here rather than by the fixture, so the test itself must end it with
  // QuitAndWait.
  auto* fixed = new testing_support::RecordingWindow("Fixed", B_NOT_CLOSABLE);
  fixed->Show();
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  auto picture = display_.FindWindow("Fixed");
  ASSERT_NE(picture, nullptr);
  EXPECT_FALSE(picture->closable);
  display::InputEvent close;
  close.type = InputEvent::Type::kClose;
  ASSERT_TRUE(display::DeliverInput(fixed->WindowId(), close));
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  // The count is read before QuitAndWait, so it reflects the close event alone. B_NOT_CLOSABLE
  // stops the close box but not a quit requested by the program.
  EXPECT_EQ(fixed->quitAsked.load(), 0);
  EXPECT_TRUE(BLooper::QuitAndWait(fixed->WindowId(), kSettleLimit));
  EXPECT_EQ(display_.FindWindow("Fixed"), nullptr);
}

TEST_F(WindowTest, InputForAWindowThatHasGoneIsRefused) {
  Show();
  ASSERT_TRUE(BLooper::QuitAndWait(windowId_, kSettleLimit));
  display::InputEvent click;
  click.type = InputEvent::Type::kClick;
  click.controlId = 1;
  // The window is addressed by its saved id, which stays usable as a number after the window has
  // ended.
  EXPECT_FALSE(display::DeliverInput(windowId_, click));
}

}  // namespace

namespace {

// A key goes to the focused view; a view that does not take it hands it to its parent, up to the
// top; with no view focused no view gets it.
TEST_F(WindowTest, KeysGoToTheFocusedViewAndUpThroughItsParents) {
  auto* outer = new KeyView("outer", false);
  auto* inner = new KeyView("inner", true);
  auto* other = new KeyView("other", false);
  outer->AddChild(inner);
  window_->AddChild(outer);
  window_->AddChild(other);
  Show();
  ASSERT_TRUE(Press('a'));  // no focus yet
  ASSERT_TRUE(Deliver(InputEvent::Type::kFocus, inner));
  ASSERT_TRUE(Press('b'));
  ASSERT_TRUE(Press(B_UP_ARROW));
  ASSERT_TRUE(Deliver(InputEvent::Type::kFocus, outer));
  ASSERT_TRUE(Press('c'));
  InputEvent typed;
  typed.type = InputEvent::Type::kKey;
  typed.text = "\xC3\xA9";  // a character of more than one byte comes whole
  ASSERT_TRUE(Deliver(typed));
  ASSERT_TRUE(window_->Lock());
  EXPECT_EQ(inner->keys, std::string("b") + B_UP_ARROW);
  EXPECT_EQ(outer->keys, std::string("b") + B_UP_ARROW + "c\xC3\xA9");
  EXPECT_EQ(other->keys, "");
  window_->Unlock();
}

}  // namespace
