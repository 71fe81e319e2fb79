/*
 * Drives a text field through display input events and checks the stored text, the picture and the
 * messages the window receives. Typing and Enter carry different message codes, so the tests can
 * tell which of them caused a message.
 */
#include "platform/interface/TextControl.h"

#include <gtest/gtest.h>

#include "platform/app/AppDefs.h"
#include "platform/interface/HeadlessWindowTest.h"

namespace {

using display::InputEvent;
using testing_support::HeadlessWindowTest;

constexpr uint32_t kEntered = FourCharCode("entr");
constexpr uint32_t kTyped = FourCharCode("typd");

class TextControlTest : public HeadlessWindowTest {
 protected:
  // The inherited SetUp comes first because it provides window_, to which the field is added.
  void SetUp() override {
    HeadlessWindowTest::SetUp();
    field_ = new BTextControl(BRect(10, 10, 300, 30), "NewsServer", "News server:", "old",
                              new BMessage(kEntered));
    field_->SetModificationMessage(new BMessage(kTyped));
    window_->AddChild(field_);
  }
  // The event carries the field's whole new text, not a single key.
  bool Type(const std::string& text) {
    InputEvent event;
    event.type = InputEvent::Type::kSetText;
    event.controlId = field_->ViewId();
    event.text = text;
    return Deliver(std::move(event));
  }
  // Copies the text while the window is locked, because Text() returns a pointer into the field's
  // own buffer.
  std::string TextNow() {
    window_->Lock();
    std::string text = field_->Text();
    window_->Unlock();
    return text;
  }
  BTextControl* field_ = nullptr;
};

TEST_F(TextControlTest, TypingSetsTheTextAndSendsTheModificationMessage) {
  Show();
  EXPECT_EQ(Shown(field_)->label, "News server:");
  ASSERT_TRUE(Type("news.example.org"));
  EXPECT_EQ(TextNow(), "news.example.org");
  EXPECT_EQ(Shown(field_)->text, "news.example.org");
  EXPECT_EQ(MessagesWith(kTyped).size(), 1u);
  EXPECT_TRUE(MessagesWith(kEntered).empty()) << "typing alone is not Enter";

  ASSERT_TRUE(Deliver(InputEvent::Type::kCommit, field_));
  EXPECT_EQ(MessagesWith(kEntered).size(), 1u);
}

// The window sees what was typed by the time it handles the message that follows the typing.
TEST_F(TextControlTest, TypedTextIsInPlaceBeforeTheNextMessage) {
  std::string seen;
  // Reads the field inside the handler, at the moment the Enter message arrives; checking after
  // delivery would not prove the order.
  window_->onMessage = [this, &seen](BMessage* message) {
    if (message->what == kEntered) seen = field_->Text();
  };
  Show();
  InputEvent typing;
  typing.type = InputEvent::Type::kSetText;
  typing.controlId = field_->ViewId();
  typing.text = "typed";
  // Goes straight to display::DeliverInput, with no check between it and the Enter that follows,
  // so the order of the two events alone must put the text in place.
  ASSERT_TRUE(display::DeliverInput(windowId_, typing));
  InputEvent enter;
  enter.type = InputEvent::Type::kCommit;
  enter.controlId = field_->ViewId();
  ASSERT_TRUE(Deliver(enter));
  EXPECT_EQ(seen, "typed");
}

TEST_F(TextControlTest, TextLongerThanTheFieldIsCut) {
  field_->SetMaxBytes(5);
  Show();
  ASSERT_TRUE(Type("abcdefghij"));
  EXPECT_EQ(TextNow(), "abcde");
  EXPECT_EQ(Shown(field_)->text, "abcde");
}

TEST_F(TextControlTest, DisabledFieldTakesNoTyping) {
  field_->SetEnabled(false);
  Show();
  // The event is still delivered; it is the disabled field that ignores it, leaving both the text
  // and the message list untouched.
  ASSERT_TRUE(Type("changed"));
  EXPECT_EQ(TextNow(), "old");
  EXPECT_TRUE(MessagesWith(kTyped).empty());
}

// A password field's text never reaches the display; only its length does.
TEST_F(TextControlTest, MaskedTextNeverReachesThePicture) {
  field_->HideTyping(true);
  Show();
  ASSERT_TRUE(Type("s3cret-pass"));
  EXPECT_EQ(TextNow(), "s3cret-pass");
  const display::ControlState* shown = Shown(field_);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->masked);
  EXPECT_EQ(shown->text.find("s3cret"), std::string::npos);
  // Drawing commands carry text of their own, so a masked state text is not enough and these are
  // searched too.
  for (const display::DrawCommand& command : shown->drawing) {
    EXPECT_EQ(command.text.find("s3cret"), std::string::npos);
  }
  // Changing the text from program code does not show it either.
  ASSERT_TRUE(window_->Lock());
  // Takes the program's route through SetText instead of an input event; the masking happens in
  // FillState, which serves both.
  field_->SetText("other-secret");
  window_->Unlock();
  EXPECT_EQ(Shown(field_)->text.find("other"), std::string::npos);
}

}  // namespace
