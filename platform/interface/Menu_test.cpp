/*
 * Checks menus in a headless window by delivering input events and then looking at the messages
 * that arrived and at the picture shown. Each test starts from the same three menus, which are
 * built before Show() so that the first picture already holds them. Disabling is tried at three
 * levels: a single item, a whole menu and the bar.
 */
#include "platform/interface/Menu.h"

#include <gtest/gtest.h>

#include "platform/app/AppDefs.h"
#include "platform/interface/HeadlessWindowTest.h"

namespace {

using display::InputEvent;
using testing_support::HeadlessWindowTest;

constexpr uint32_t kUpdate = FourCharCode("Mugg");
constexpr uint32_t kUpdateAll = FourCharCode("Muga");
// Carried by both ROT13 and Hidden, so what a count of it proves depends on which of them the test
// chose.
constexpr uint32_t kRot13 = FourCharCode("Mrot");

// File: Update (U, disabled), Close (W); Tools: Update All (U), ROT13 (R); Extras (disabled
// submenu): Hidden (H).
class MenuTest : public HeadlessWindowTest {
 protected:
  void SetUp() override {
    HeadlessWindowTest::SetUp();
    bar_ = new BMenuBar(BRect(0, 0, 400, 19), "menubar");
    auto* file = new BMenu("File");
    update_ = new BMenuItem("Update", new BMessage(kUpdate), 'U');
    // Comes before Update All and has the same shortcut, so a search for U has to pass over a
    // disabled match.
    update_->SetEnabled(false);
    file->AddItem(update_);
    file->AddSeparatorItem();
    close_ = new BMenuItem("Close", new BMessage(B_QUIT_REQUESTED), 'W');
    file->AddItem(close_);
    auto* tools = new BMenu("Tools");
    updateAll_ = new BMenuItem("Update All", new BMessage(kUpdateAll), 'U');
    tools->AddItem(updateAll_);
    tools->AddItem(new BMenuItem("ROT13", new BMessage(kRot13), 'R'));
    extras_ = new BMenu("Extras");
    extras_->AddItem(new BMenuItem("Hidden", new BMessage(kRot13), 'H'));
    // Disables the menu, not the item that opens it; that item and Hidden both stay enabled.
    extras_->SetEnabled(false);
    bar_->AddItem(file);
    bar_->AddItem(tools);
    bar_->AddItem(extras_);
    window_->AddChild(bar_);
  }
  // The event carries the item's own id, not the bar's. A true result means only that the event
  // was delivered: disabled items give true as well, so tests must look at the messages.
  bool Choose(const BMenuItem* item) {
    InputEvent event;
    event.type = InputEvent::Type::kMenuItem;
    event.controlId = item->ItemId();
    return Deliver(std::move(event));
  }
  // Names no item or control; the key alone has to lead to the item.
  bool Key(char key) {
    InputEvent event;
    event.type = InputEvent::Type::kShortcut;
    event.key = key;
    return Deliver(std::move(event));
  }

  BMenuBar* bar_ = nullptr;
  // These belong to the menus that hold them, so the fixture does not delete them.
  BMenuItem* update_ = nullptr;
  BMenuItem* updateAll_ = nullptr;
  BMenuItem* close_ = nullptr;
  BMenu* extras_ = nullptr;
};

TEST_F(MenuTest, ShortcutFindsTheEnabledItemWhateverTheCase) {
  EXPECT_EQ(bar_->FindShortcut('U'), updateAll_);
  EXPECT_EQ(bar_->FindShortcut('u'), updateAll_);
  EXPECT_EQ(bar_->FindShortcut('H'), nullptr) << "an item of a disabled menu answered";
  EXPECT_EQ(bar_->FindShortcut('Z'), nullptr);
  update_->SetEnabled(true);
  // With both U items enabled, the one in the earlier menu wins: File is searched before Tools.
  EXPECT_EQ(bar_->FindShortcut('U'), update_);

  Show();
  ASSERT_TRUE(Key('r'));
  EXPECT_EQ(MessagesWith(kRot13).size(), 1u);
}

TEST_F(MenuTest, ChoosingAnItemSendsItsMessageUnlessItOrItsMenuIsDisabled) {
  Show();
  ASSERT_TRUE(Choose(updateAll_));
  ASSERT_TRUE(Choose(update_));
  ASSERT_TRUE(Choose(extras_->ItemAt(0)));
  EXPECT_EQ(MessagesWith(kUpdateAll).size(), 1u);
  EXPECT_TRUE(MessagesWith(kUpdate).empty());
  // ROT13 was not chosen here, so a message with this command could only have come from Hidden.
  EXPECT_TRUE(MessagesWith(kRot13).empty());
}

TEST_F(MenuTest, DisabledMenuBarRefusesMenuInput) {
  // The items keep their own enabled flags; only the root menu's flag is cleared, and that must be
  // enough to stop both choosing and shortcuts.
  bar_->SetEnabled(false);
  Show();
  ASSERT_TRUE(Choose(updateAll_));
  ASSERT_TRUE(Key('U'));
  ASSERT_TRUE(Key('W'));
  EXPECT_TRUE(MessagesWith(kUpdateAll).empty());
  // W belongs to Close, which would have asked the window to quit.
  EXPECT_EQ(window_->quitAsked.load(), 0);
  const display::ControlState* shown = Shown(bar_);
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->enabled);
}

TEST_F(MenuTest, CloseItemAsksTheWindowWhetherItMayQuit) {
  Show();
  // A refusal must leave the window open, so that the same item can ask a second time.
  window_->mayClose = false;
  ASSERT_TRUE(Choose(close_));
  EXPECT_EQ(window_->quitAsked.load(), 1);
  EXPECT_TRUE(WindowAlive());
  window_->mayClose = true;
  ASSERT_TRUE(Key('w'));  // asks again, and the window agrees and goes
  EXPECT_FALSE(WindowAlive());
  EXPECT_EQ(Picture(), nullptr);
}

TEST_F(MenuTest, PictureListsMenusWithTheirItemsAndStates) {
  Show();
  const display::ControlState* shown = Shown(bar_);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->menus.size(), 3u);
  const display::MenuItemState& file = shown->menus[0];
  EXPECT_EQ(file.label, "File");
  // The separator counts as an item, between Update and Close.
  ASSERT_EQ(file.items.size(), 3u);
  EXPECT_EQ(file.items[0].label, "Update");
  EXPECT_FALSE(file.items[0].enabled);
  EXPECT_EQ(file.items[0].shortcut, 'U');
  EXPECT_TRUE(file.items[1].separator);
  // The item for Extras is itself enabled; the false comes from its submenu's flag.
  EXPECT_FALSE(shown->menus[2].enabled);

  // The window is already showing, so its menus are changed under its lock.
  ASSERT_TRUE(window_->Lock());
  update_->SetEnabled(true);
  update_->SetMarked(true);
  window_->Unlock();
  // Fetched again, as `shown` was taken before the change.
  const display::MenuItemState& item = Shown(bar_)->menus[0].items[0];
  EXPECT_TRUE(item.enabled);
  EXPECT_TRUE(item.marked);
}

}  // namespace
