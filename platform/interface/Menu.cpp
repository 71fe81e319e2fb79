/*
 * Keeps a tree of menus in which an item may own a submenu and a menu bar holds the root menu by
 * value. Deleting a menu deletes its items, and these delete their submenus in turn. Searches run
 * downwards, depth first in item order, so the first match wins. Changes run upwards through menu_
 * and superitem_ to the menu whose bar_ is set, and that bar is told its state changed; in a tree
 * not yet under a bar they only alter the fields. The bar then answers FillState with a fresh copy
 * of the whole tree.
 */
#include "platform/interface/Menu.h"

#include <algorithm>
#include <cctype>

#include "platform/interface/Window.h"

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32_t modifiers)
    : BInvoker(message),
      itemId_(NextInterfaceId()),
      label_(label ? label : ""),
      shortcut_(shortcut),
      modifiers_(modifiers) {}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
    : BInvoker(message), itemId_(NextInterfaceId()), submenu_(submenu) {
  // The label is copied from the submenu's name here. The back link superitem_ is what lets
  // Window() and Changed() climb out of the submenu later.
  if (submenu_ != nullptr) {
    label_ = submenu_->Name();
    submenu_->superitem_ = this;
  }
}

// An item still in a menu must be taken out with RemoveItem before it is deleted alone, since the
// menu keeps its pointer and deletes it too.
BMenuItem::~BMenuItem() { delete submenu_; }

void BMenuItem::SetLabel(const char* label) {
  label_ = label ? label : "";
  Changed();
}

void BMenuItem::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Changed();
}

void BMenuItem::SetMarked(bool marked) {
  marked_ = marked;
  Changed();
}

char BMenuItem::Shortcut(uint32_t* modifiers) const {
  if (modifiers != nullptr) *modifiers = modifiers_;
  return shortcut_;
}

void BMenuItem::SetShortcut(char shortcut, uint32_t modifiers) {
  shortcut_ = shortcut;
  modifiers_ = modifiers;
  Changed();
}

// Null until the item's menu hangs under a bar that is in a window, so it is looked up anew at
// each call.
BHandler* BMenuItem::DefaultTarget() const {
  return menu_ != nullptr ? menu_->Window() : nullptr;
}

void BMenuItem::Changed() {
  if (menu_ != nullptr) menu_->Changed();
}

BMenu::BMenu(const char* name) : name_(name ? name : "") {}

BMenu::~BMenu() {
  for (BMenuItem* item : items_) delete item;
}

bool BMenu::AddItem(BMenuItem* item) { return AddItem(item, CountItems()); }

bool BMenu::AddItem(BMenuItem* item, int32_t index) {
  // An item that already has a menu is refused, so no two menus delete the same item. An index
  // equal to CountItems() is allowed and appends.
  if (item == nullptr || item->menu_ != nullptr || index < 0 || index > CountItems()) return false;
  items_.insert(items_.begin() + index, item);
  item->menu_ = this;
  Changed();
  return true;
}

bool BMenu::AddItem(BMenu* submenu) {
  if (submenu == nullptr) return false;
  return AddItem(new BMenuItem(submenu));
}

bool BMenu::AddSeparatorItem() { return AddItem(new BSeparatorItem()); }

// The item passes to the caller. With menu_ cleared it can be added to a menu again.
BMenuItem* BMenu::RemoveItem(int32_t index) {
  if (index < 0 || index >= CountItems()) return nullptr;
  BMenuItem* item = items_[index];
  items_.erase(items_.begin() + index);
  item->menu_ = nullptr;
  Changed();
  return item;
}

// An item not in this menu gives index -1, which the other overload answers with null, so the
// result is false.
bool BMenu::RemoveItem(BMenuItem* item) { return RemoveItem(IndexOf(item)) != nullptr; }

BMenuItem* BMenu::ItemAt(int32_t index) const {
  if (index < 0 || index >= CountItems()) return nullptr;
  return items_[index];
}

int32_t BMenu::IndexOf(const BMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int32_t>(it - items_.begin());
}

BMenuItem* BMenu::FindItem(const char* label) const {
  if (label == nullptr) return nullptr;
  for (BMenuItem* item : items_) {
    // The item is compared before its submenu is entered, so a submenu's own title is found ahead
    // of the items in it.
    if (item->label_ == label) return item;
    if (item->submenu_ != nullptr) {
      if (BMenuItem* found = item->submenu_->FindItem(label)) return found;
    }
  }
  return nullptr;
}

BMenuItem* BMenu::FindItem(uint32_t command) const {
  for (BMenuItem* item : items_) {
    // Items without a message, such as separators, are passed over whatever Command() returns for
    // them.
    if (item->Message() != nullptr && item->Command() == command) return item;
    if (item->submenu_ != nullptr) {
      if (BMenuItem* found = item->submenu_->FindItem(command)) return found;
    }
  }
  return nullptr;
}

BMenuItem* BMenu::FindItemById(uint64_t itemId) const {
  for (BMenuItem* item : items_) {
    if (item->itemId_ == itemId) return item;
    if (item->submenu_ != nullptr) {
      if (BMenuItem* found = item->submenu_->FindItemById(itemId)) return found;
    }
  }
  return nullptr;
}

// Shortcuts are matched without regard to case, as the command key makes no difference there.
BMenuItem* BMenu::FindShortcut(char key) const {
  if (!enabled_ || key == 0) return nullptr;
  // std::tolower is undefined for negative values other than EOF, hence the cast for characters
  // above 127.
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  for (BMenuItem* item : items_) {
    // An item with a submenu is never matched by its own shortcut. Either of two flags closes the
    // branch: the item's is tested here, the submenu's at the start of the recursive call.
    if (item->submenu_ != nullptr) {
      if (!item->enabled_) continue;
      if (BMenuItem* found = item->submenu_->FindShortcut(key)) return found;
    } else if (item->enabled_ && item->shortcut_ != 0 && lower(item->shortcut_) == lower(key)) {
      return item;
    }
  }
  return nullptr;
}

void BMenu::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Changed();
}

// Reaches only the items present now; items added later keep their own target.
status_t BMenu::SetTargetForItems(BHandler* target) {
  for (BMenuItem* item : items_) {
    item->SetTarget(target);
    if (item->submenu_ != nullptr) item->submenu_->SetTargetForItems(target);
  }
  return B_OK;
}

BWindow* BMenu::Window() const {
  const BMenu* menu = this;
  // Stops at the menu with a bar, or at the top of a loose tree, where the result is null.
  while (menu->bar_ == nullptr && menu->superitem_ != nullptr && menu->superitem_->menu_) {
    menu = menu->superitem_->menu_;
  }
  return menu->bar_ != nullptr ? menu->bar_->Window() : nullptr;
}

// The climb does not call Changed() on the menus it passes, so an override in a parent menu does
// not see changes made in its submenus.
void BMenu::Changed() {
  const BMenu* menu = this;
  while (menu->bar_ == nullptr && menu->superitem_ != nullptr && menu->superitem_->menu_) {
    menu = menu->superitem_->menu_;
  }
  if (menu->bar_ != nullptr) menu->bar_->StateChanged();
}

std::vector<display::MenuItemState> BMenu::ItemStates() const {
  std::vector<display::MenuItemState> states;
  states.reserve(items_.size());
  for (const BMenuItem* item : items_) {
    display::MenuItemState state;
    state.id = item->itemId_;
    state.label = item->label_;
    state.shortcut = item->shortcut_;
    state.separator = item->IsSeparator();
    // A submenu shows as disabled if either its item or the menu itself is. The items inside still
    // report their own flags.
    state.enabled = item->enabled_ && (item->submenu_ == nullptr || item->submenu_->enabled_);
    state.marked = item->marked_;
    if (item->submenu_ != nullptr) state.items = item->submenu_->ItemStates();
    states.push_back(std::move(state));
  }
  return states;
}

BMenuBar::BMenuBar(BRect frame, const char* name, uint32_t resizingMode, bool resizeToFit)
    : BView(frame, name, resizingMode, B_WILL_DRAW), menu_(name) {
  // Marks menu_ as the root where the upward climbs end; without it no change would reach the
  // display.
  menu_.bar_ = this;
  if (resizeToFit) ResizeTo(frame.Width(), kHeight);
  SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
}

BMenuBar::~BMenuBar() = default;

bool BMenuBar::AddItem(BMenu* menu) { return menu_.AddItem(menu); }
bool BMenuBar::AddItem(BMenuItem* item) { return menu_.AddItem(item); }

BMenu* BMenuBar::SubmenuAt(int32_t index) const {
  // Null both for an index out of range and for a plain item without a submenu.
  BMenuItem* item = menu_.ItemAt(index);
  return item ? item->Submenu() : nullptr;
}

void BMenuBar::SetEnabled(bool enabled) { menu_.SetEnabled(enabled); }

BMenuItem* BMenuBar::FindShortcut(char key) const { return menu_.FindShortcut(key); }

void BMenuBar::AttachedToWindow() {
  // The first bar attached becomes the key menu bar; later ones leave it in place.
  if (Window() != nullptr && Window()->KeyMenuBar() == nullptr) Window()->SetKeyMenuBar(this);
}

void BMenuBar::FillState(display::ControlState& state) const {
  state.menus = menu_.ItemStates();
  // The flag is the root menu's, the same one FindShortcut tests, so a bar shown as disabled also
  // finds no shortcut.
  state.enabled = menu_.IsEnabled();
}
