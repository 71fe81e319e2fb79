/*
 * Builds a QMenuBar from the menu items of a control's picture and sends the user's choices back
 * as input events. An update compares the new items with the list last applied: the same shape is
 * refreshed in place, any other shape is torn down and built again. Building fills the
 * id-to-action map that a later refresh looks items up in. Ctrl keys take a path of their own,
 * with one QShortcut per key on the bar, so the items only display their keys. Both kinds of event
 * are held back while Applying() is true.
 */
#include "platform/display/qt/QtMenuBarControl.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <cctype>

#include "platform/display/qt/PictureToQt.h"

namespace display {
namespace {

// Whether two lists of items have the same ids, separators and submenus.
bool SameShape(const std::vector<MenuItemState>& a, const std::vector<MenuItemState>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Labels, marks, keys and enabled states are left out because Refresh can change them in
    // place. An item that gains or loses its submenu under the same id does count, since it needs
    // a QMenu instead of a plain action.
    if (a[i].id != b[i].id || a[i].separator != b[i].separator ||
        a[i].items.empty() != b[i].items.empty() || !SameShape(a[i].items, b[i].items)) {
      return false;
    }
  }
  return true;
}

// "Cut & Paste" becomes "Cut && Paste", which Qt shows with a single ampersand.
QString MenuText(const std::string& label) {
  // An ampersand in a label is the label's own, not a keyboard mnemonic.
  return ToQString(label).replace('&', "&&");
}

QKeySequence ShortcutFor(char key) {
  if (key == 0) return QKeySequence();
  // Qt's letter keys have the codes of the upper-case ASCII letters, so 'q' and 'Q' both give
  // Ctrl+Q. The cast keeps a negative char out of toupper, where it would be undefined.
  int code = std::toupper(static_cast<unsigned char>(key));
  return QKeySequence(QKeyCombination(Qt::ControlModifier, static_cast<Qt::Key>(code)));
}

void SetActionState(QAction* action, const MenuItemState& item) {
  QString text = MenuText(item.label);
  if (action->text() != text) action->setText(text);
  if (action->isEnabled() != item.enabled) action->setEnabled(item.enabled);
  // An item is checkable only while it is marked. Qt unchecks a checkable action when the user
  // chooses it, so the next line restores the mark if the picture still has it.
  if (action->isCheckable() != item.marked) action->setCheckable(item.marked);
  if (item.marked && !action->isChecked()) action->setChecked(true);
  QKeySequence shortcut = ShortcutFor(item.shortcut);
  if (action->shortcut() != shortcut) action->setShortcut(shortcut);
  // The item shows its key; in the window the bar's own shortcut for the key runs it.
  if (action->shortcutContext() != Qt::WidgetShortcut) {
    action->setShortcutContext(Qt::WidgetShortcut);
  }
}

char LowerKey(char key) { return static_cast<char>(std::tolower(static_cast<unsigned char>(key))); }

// Every key the items use, and whether an item with it can be chosen (it and its menus enabled).
void CollectKeys(const std::vector<MenuItemState>& items, bool enabled,
                 std::map<char, bool>* keys) {
  // Enabled is and-ed on the way down, so a disabled menu turns off all the keys below it, and
  // or-ed between items sharing a key: with one enabled and one disabled item on 's', the key
  // stays on. A key whose items are all disabled is still listed, as false.
  for (const MenuItemState& item : items) {
    if (item.separator) continue;
    if (!item.items.empty()) {
      CollectKeys(item.items, enabled && item.enabled, keys);
    } else if (item.shortcut != 0) {
      (*keys)[LowerKey(item.shortcut)] |= enabled && item.enabled;
    }
  }
}

}  // namespace

QtMenuBarControl::QtMenuBarControl(QtControlHost& host, const ControlState& state,
                                   QWidget* parent)
    : QtMenuBarControl(host, state, new QMenuBar(parent)) {}

QtMenuBarControl::QtMenuBarControl(QtControlHost& host, const ControlState& state, QMenuBar* bar)
    : QtControl(host, state, bar), bar_(bar) {
  bar_->setNativeMenuBar(false);
}

QtMenuBarControl::~QtMenuBarControl() {
  // A QPointer turns null when its object is destroyed elsewhere, so a menu that already went with
  // its parent bar is not deleted twice.
  for (const QPointer<QObject>& owned : owned_) delete owned.data();
}

QAction* QtMenuBarControl::Action(uint64_t itemId) const {
  auto it = actions_.find(itemId);
  return it == actions_.end() ? nullptr : it->second;
}

void QtMenuBarControl::Update(const ControlState& state, const ControlState*) {
  QFont font = ToQFont(state.font);
  if (bar_->font() != font) bar_->setFont(font);
  // An empty list takes the Build path, which covers the first update as well.
  if (!built_.empty() && SameShape(built_, state.menus)) {
    Refresh(state.menus);
  } else {
    Build(state.menus);
  }
  built_ = state.menus;
  UpdateShortcuts(state.menus);
}

void QtMenuBarControl::UpdateShortcuts(const std::vector<MenuItemState>& menus) {
  std::map<char, bool> keys;
  CollectKeys(menus, true, &keys);
  for (auto it = shortcuts_.begin(); it != shortcuts_.end();) {
    // Only keys that no item uses any more lose their shortcut; a key whose items are merely
    // disabled keeps it, switched off below.
    if (keys.count(it->first) != 0) {
      ++it;
      continue;
    }
    delete it->second;
    it = shortcuts_.erase(it);
  }
  for (const auto& [key, enabled] : keys) {
    // For a new key the map inserts a null pointer, and the reference lets the new shortcut be
    // stored straight into that entry.
    QShortcut*& shortcut = shortcuts_[key];
    if (shortcut == nullptr) {
      shortcut = new QShortcut(ShortcutFor(key), bar_);
      shortcut->setContext(Qt::WindowShortcut);
      QObject::connect(shortcut, &QShortcut::activated, bar_, [this, key = key] {
        if (Applying()) return;
        InputEvent event;
        event.type = InputEvent::Type::kShortcut;
        event.key = key;
        Send(event);
      });
    }
    if (shortcut->isEnabled() != enabled) shortcut->setEnabled(enabled);
  }
}

QAction* QtMenuBarControl::MakeAction(const MenuItemState& item, QObject* parent) {
  auto* action = new QAction(parent);
  SetActionState(action, item);
  // The handler keeps the id alone, because the item belongs to a picture that may be gone by the
  // time the action is triggered.
  uint64_t id = item.id;
  QObject::connect(action, &QAction::triggered, action, [this, id] {
    if (Applying()) return;
    InputEvent event;
    event.type = InputEvent::Type::kMenuItem;
    event.controlId = id;
    Send(event);
  });
  actions_[id] = action;
  return action;
}

// The bar's menus and its own items belong to this control, which deletes them before building
// anew; each menu owns its items and submenus.
void QtMenuBarControl::Build(const std::vector<MenuItemState>& menus) {
  bar_->clear();
  for (const QPointer<QObject>& owned : owned_) delete owned.data();
  owned_.clear();
  // These raw pointers refer to the objects just deleted, submenu items included, so the map has
  // to be emptied along with them.
  actions_.clear();
  for (const MenuItemState& item : menus) {
    if (item.separator) {
      bar_->addSeparator();
    } else if (!item.items.empty()) {
      auto* menu = new QMenu(MenuText(item.label), bar_);
      owned_.push_back(menu);
      bar_->addMenu(menu);
      menu->setEnabled(item.enabled);
      actions_[item.id] = menu->menuAction();
      AddItems(menu, item.items);
    } else {
      // Without a parent the action has no other owner, hence its place in owned_.
      QAction* action = MakeAction(item, nullptr);
      owned_.push_back(action);
      bar_->addAction(action);
    }
  }
}

void QtMenuBarControl::AddItems(QMenu* menu, const std::vector<MenuItemState>& items) {
  for (const MenuItemState& item : items) {
    if (item.separator) {
      menu->addSeparator();
    } else if (!item.items.empty()) {
      QMenu* submenu = menu->addMenu(MenuText(item.label));
      submenu->setEnabled(item.enabled);
      actions_[item.id] = submenu->menuAction();
      AddItems(submenu, item.items);
    } else {
      menu->addAction(MakeAction(item, menu));
    }
  }
}

void QtMenuBarControl::Refresh(const std::vector<MenuItemState>& items) {
  for (const MenuItemState& item : items) {
    if (item.separator) continue;
    if (QAction* action = Action(item.id)) {
      if (item.items.empty()) {
        SetActionState(action, item);
      } else {
        // A menu's entry in the map is its menuAction. Marks and keys are not applied to it, just
        // as Build does not apply them and CollectKeys passes over them.
        QString text = MenuText(item.label);
        if (action->text() != text) action->setText(text);
        if (action->isEnabled() != item.enabled) action->setEnabled(item.enabled);
      }
    }
    Refresh(item.items);
  }
}

}  // namespace display
