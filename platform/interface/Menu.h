// Menus: a menu bar of menus, each a list of items and separators. An item sends its message
// when chosen, from the menu or by the command key with its shortcut character.
#pragma once

#include <string>
#include <vector>

#include "platform/app/Invoker.h"
#include "platform/display/DisplayState.h"
#include "platform/interface/View.h"

class BMenu;
class BMenuBar;

constexpr uint32_t B_COMMAND_KEY = 0x00000001;
constexpr uint32_t B_SHIFT_KEY = 0x00000002;
constexpr uint32_t B_OPTION_KEY = 0x00000040;

class BMenuItem : public BInvoker {
 public:
  BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32_t modifiers = 0);
  // An item that opens a submenu; the item owns it.
  explicit BMenuItem(BMenu* submenu, BMessage* message = nullptr);
  ~BMenuItem() override;

  const char* Label() const { return label_.c_str(); }
  void SetLabel(const char* label);
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return enabled_; }
  void SetMarked(bool marked);
  bool IsMarked() const { return marked_; }
  char Shortcut(uint32_t* modifiers = nullptr) const;
  void SetShortcut(char shortcut, uint32_t modifiers);
  BMenu* Submenu() const { return submenu_; }
  BMenu* Menu() const { return menu_; }
  virtual bool IsSeparator() const { return false; }

  uint64_t ItemId() const { return itemId_; }

 protected:
  BHandler* DefaultTarget() const override;

 private:
  friend class BMenu;
  void Changed();

  uint64_t itemId_;
  std::string label_;
  char shortcut_ = 0;
  uint32_t modifiers_ = 0;
  bool enabled_ = true;
  bool marked_ = false;
  BMenu* submenu_ = nullptr;
  BMenu* menu_ = nullptr;
};

class BSeparatorItem : public BMenuItem {
 public:
  BSeparatorItem() : BMenuItem("", nullptr) {}
  bool IsSeparator() const override { return true; }
};

class BMenu {
 public:
  explicit BMenu(const char* name);
  virtual ~BMenu();  // deletes its items
  BMenu(const BMenu&) = delete;
  BMenu& operator=(const BMenu&) = delete;

  const char* Name() const { return name_.c_str(); }
  bool AddItem(BMenuItem* item);
  bool AddItem(BMenuItem* item, int32_t index);
  bool AddItem(BMenu* submenu);
  bool AddSeparatorItem();
  BMenuItem* RemoveItem(int32_t index);
  bool RemoveItem(BMenuItem* item);
  BMenuItem* ItemAt(int32_t index) const;
  int32_t CountItems() const { return static_cast<int32_t>(items_.size()); }
  int32_t IndexOf(const BMenuItem* item) const;
  BMenuItem* FindItem(const char* label) const;
  BMenuItem* FindItem(uint32_t command) const;
  BMenuItem* FindItemById(uint64_t itemId) const;
  BMenuItem* FindShortcut(char key) const;
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return enabled_; }
  BMenuItem* Superitem() const { return superitem_; }
  // Sets the target of every item, in submenus too.
  status_t SetTargetForItems(BHandler* target);

  // The window whose menu bar holds this menu, or null.
  BWindow* Window() const;
  std::vector<display::MenuItemState> ItemStates() const;

 protected:
  friend class BMenuItem;
  virtual void Changed();

 private:
  friend class BMenuBar;
  std::string name_;
  std::vector<BMenuItem*> items_;
  bool enabled_ = true;
  BMenuItem* superitem_ = nullptr;
  BMenuBar* bar_ = nullptr;
};

class BMenuBar : public BView {
 public:
  BMenuBar(BRect frame, const char* name, uint32_t resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
           bool resizeToFit = true);
  ~BMenuBar() override;

  bool AddItem(BMenu* menu);
  bool AddItem(BMenuItem* item);
  BMenuItem* ItemAt(int32_t index) const { return menu_.ItemAt(index); }
  BMenu* SubmenuAt(int32_t index) const;
  int32_t CountItems() const { return menu_.CountItems(); }
  BMenuItem* FindItem(const char* label) const { return menu_.FindItem(label); }
  BMenuItem* FindItem(uint32_t command) const { return menu_.FindItem(command); }
  BMenuItem* FindItemById(uint64_t itemId) const { return menu_.FindItemById(itemId); }
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return menu_.IsEnabled(); }

  // The first enabled item bound to the command key with `key`, or null.
  BMenuItem* FindShortcut(char key) const;
  void AttachedToWindow() override;

  // The height the display gives a menu bar.
  static constexpr float kHeight = 19;

 protected:
  display::ControlKind Kind() const override { return display::ControlKind::kMenuBar; }
  void FillState(display::ControlState& state) const override;

 private:
  friend class BMenu;
  BMenu menu_;
};
