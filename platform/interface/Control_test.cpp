/*
 * Drives buttons, check boxes and radio buttons through a headless window, with input delivered as
 * a display would send it. The tests build their views, show the window, deliver events and then
 * check the picture the display got, read with Shown, or the messages the window recorded, read
 * with MessagesWith. Once the window is shown, calls that change a control or read its value hold
 * the window's lock.
 */
#include "platform/interface/Control.h"

#include <gtest/gtest.h>

#include "platform/app/AppDefs.h"
#include "platform/interface/Button.h"
#include "platform/interface/CheckBox.h"
#include "platform/interface/HeadlessWindowTest.h"
#include "platform/interface/RadioButton.h"

namespace {

using display::InputEvent;
using testing_support::HeadlessWindowTest;

constexpr uint32_t kPush = FourCharCode("push");
constexpr uint32_t kTick = FourCharCode("tick");
constexpr uint32_t kPick = FourCharCode("pick");

class ControlTest : public HeadlessWindowTest {};

TEST_F(ControlTest, ClickOnAButtonPostsItsMessageToTheWindow) {
  auto* button = new BButton(BRect(10, 10, 90, 30), "MaButton", "Update", new BMessage(kPush));
  window_->AddChild(button);
  Show();
  ASSERT_TRUE(Deliver(InputEvent::Type::kClick, button));
  auto pushes = MessagesWith(kPush);
  ASSERT_EQ(pushes.size(), 1u);
  void* source = nullptr;
  ASSERT_EQ(pushes[0].FindPointer("source", &source), B_OK);
  // The field was stored as a BControl pointer, so the button is cast to that type for the
  // comparison.
  EXPECT_EQ(source, static_cast<BControl*>(button));
  EXPECT_TRUE(pushes[0].HasField("when"));
}

TEST_F(ControlTest, DisabledButtonSendsNothing) {
  auto* button = new BButton(BRect(10, 10, 90, 30), "MaButton", "Update", new BMessage(kPush));
  window_->AddChild(button);
  Show();
  ASSERT_TRUE(window_->Lock());
  button->SetEnabled(false);
  window_->Unlock();
  ASSERT_NE(Shown(button), nullptr);
  EXPECT_FALSE(Shown(button)->enabled);

  // Delivery still succeeds: the window handles the click, but the button ignores it.
  ASSERT_TRUE(Deliver(InputEvent::Type::kClick, button));
  ASSERT_TRUE(window_->Lock());
  EXPECT_EQ(button->Invoke(), B_ERROR);
  window_->Unlock();
  // A message posted by mistake could still be on its way; once all is idle, an empty record shows
  // that none was sent.
  ASSERT_TRUE(platform::WaitUntilIdle(testing_support::kSettleLimit));
  EXPECT_TRUE(MessagesWith(kPush).empty());
}

TEST_F(ControlTest, CheckBoxClickTogglesItsValueAndSendsIt) {
  auto* box = new BCheckBox(BRect(10, 40, 200, 60), "NoCount", "No count", new BMessage(kTick));
  window_->AddChild(box);
  Show();
  ASSERT_TRUE(Deliver(InputEvent::Type::kClick, box));
  EXPECT_EQ(Shown(box)->value, B_CONTROL_ON);
  ASSERT_TRUE(Deliver(InputEvent::Type::kClick, box));
  EXPECT_EQ(Shown(box)->value, B_CONTROL_OFF);
  // Setting the value it already has is no change and sends nothing.
  ASSERT_TRUE(Deliver(InputEvent::Type::kSetValue, box, B_CONTROL_OFF));

  auto ticks = MessagesWith(kTick);
  ASSERT_EQ(ticks.size(), 2u);
  // The fallback -1 is neither on nor off, so a missing field fails the test instead of passing
  // for B_CONTROL_OFF, which is 0.
  EXPECT_EQ(ticks[0].GetInt32("be:value", -1), B_CONTROL_ON);
  EXPECT_EQ(ticks[1].GetInt32("be:value", -1), B_CONTROL_OFF);
  ASSERT_TRUE(window_->Lock());
  EXPECT_EQ(box->Value(), B_CONTROL_OFF);
  window_->Unlock();
}

TEST_F(ControlTest, RadioButtonsOfOneParentExcludeEachOther) {
  auto* group = new BView(BRect(0, 0, 200, 100), "group", B_FOLLOW_NONE, 0);
  auto* other = new BView(BRect(0, 100, 200, 200), "other", B_FOLLOW_NONE, 0);
  BRadioButton* radios[3];
  for (int i = 0; i < 3; ++i) {
    auto* message = new BMessage(kPick);
    // The number tells the messages apart, since all three buttons send kPick.
    message->AddInt32("choice", i);
    radios[i] = new BRadioButton(BRect(0, i * 20.0f, 100, i * 20.0f + 18), "Mode", "mode", message);
    group->AddChild(radios[i]);
  }
  auto* elsewhere = new BRadioButton(BRect(0, 0, 100, 18), "Mode", "other", new BMessage(kPick));
  other->AddChild(elsewhere);
  window_->AddChild(group);
  window_->AddChild(other);
  // One button is on in each group, so the click below has one to turn off in its own group and
  // one to leave alone in the other.
  radios[0]->SetValue(B_CONTROL_ON);
  elsewhere->SetValue(B_CONTROL_ON);
  Show();

  ASSERT_TRUE(Deliver(InputEvent::Type::kClick, radios[2]));
  EXPECT_EQ(Shown(radios[0])->value, B_CONTROL_OFF);
  EXPECT_EQ(Shown(radios[1])->value, B_CONTROL_OFF);
  EXPECT_EQ(Shown(radios[2])->value, B_CONTROL_ON);
  EXPECT_EQ(Shown(elsewhere)->value, B_CONTROL_ON) << "a radio button of another parent changed";
  auto picks = MessagesWith(kPick);
  // The button that was turned off sends nothing: one click gives one message, from the button
  // clicked.
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].GetInt32("choice", -1), 2);

  // Program code turning one on does the same.
  ASSERT_TRUE(window_->Lock());
  radios[1]->SetValue(B_CONTROL_ON);
  EXPECT_EQ(radios[2]->Value(), B_CONTROL_OFF);
  window_->Unlock();
  EXPECT_EQ(Shown(radios[1])->value, B_CONTROL_ON);
  EXPECT_EQ(Shown(radios[2])->value, B_CONTROL_OFF);
}

}  // namespace
