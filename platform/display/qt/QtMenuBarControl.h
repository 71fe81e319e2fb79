// A menu bar with its menus, items, separators and Ctrl+key shortcuts. Choosing an item hands
// the program the item's id. A new picture with the same items updates labels, enabled and
// marked states in place; other changes build the menus anew.
#pragma once

#include <map>
#include <vector>

#include "platform/display/qt/QtControl.h"

class QAction;
class QMenu;
class QMenuBar;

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

  QMenuBar* bar_;
  std::vector<MenuItemState> built_;
  std::map<uint64_t, QAction*> actions_;
  std::vector<QPointer<QObject>> owned_;  // the bar's menus and its own items
};

}  // namespace display
