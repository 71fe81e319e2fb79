// A menu bar with its menus, items, separators and Ctrl+key shortcuts. Choosing an item hands
// the program the item's id; a shortcut hands it the key, and the program's window runs the
// first item in menu order that has that key and can be chosen, so that items sharing a key
// (which Qt would take for an ambiguous shortcut and run none of) still run one. A new picture with
// the same items updates labels, enabled and marked states in place; other changes build the menus
// anew.
#pragma once

#include <map>
#include <vector>

#include "platform/display/qt/QtControl.h"

class QAction;
class QMenu;
class QMenuBar;
class QShortcut;

namespace display {

class QtMenuBarControl : public QtControl {
 public:
  QtMenuBarControl(QtControlHost& host, const ControlState& state, QWidget* parent);
  ~QtMenuBarControl() override;

  // The action of the item with that id, or null.
  QAction* Action(uint64_t itemId) const;

 protected:
  void Update(const ControlState& state, const ControlState* parent) override;

 private:
  QtMenuBarControl(QtControlHost& host, const ControlState& state, QMenuBar* bar);
  void Build(const std::vector<MenuItemState>& menus);
  void AddItems(QMenu* menu, const std::vector<MenuItemState>& items);
  QAction* MakeAction(const MenuItemState& item, QObject* parent);
  void Refresh(const std::vector<MenuItemState>& items);
  // Keeps one window shortcut for each key the items use, on while an item with that key can be
  // chosen.
  void UpdateShortcuts(const std::vector<MenuItemState>& menus);

  QMenuBar* bar_;
  std::vector<MenuItemState> built_;
  std::map<uint64_t, QAction*> actions_;
  std::vector<QPointer<QObject>> owned_;  // the bar's menus and its own items
  std::map<char, QShortcut*> shortcuts_;  // by lower-case key; children of the bar
};

}  // namespace display
