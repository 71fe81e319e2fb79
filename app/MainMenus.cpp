// The main window's six menus. Every item sends its command to the main window, except "About
// Orvik", which the application object answers.
#include "app/CommandCodes.h"
#include "app/MenuLabels.h"
#include "app/OrvikWin.h"
#include "platform/app/Application.h"
#include "platform/interface/Menu.h"

namespace {

// Gives the menu a new item that carries its own message with `command` as the code. No target is
// set, so the command falls to the window that holds the menu bar. A shortcut of 0 means no
// command key.
void AddItem(BMenu* menu, const char* label, uint32_t command, char shortcut = 0) {
  menu->AddItem(new BMenuItem(label, new BMessage(command), shortcut));
}

}  // namespace

// BuildWidgets puts the six menus on the bar in the order it calls these builders, and this one
// comes first.
BMenu* OrvikWin::BuildFileMenu() {
  BMenu* menu = new BMenu(MF_CTRL);
  AddItem(menu, MF_RECONNECT, kMcrq, CMD_RECONNECT);
  menu->AddSeparatorItem();
  AddItem(menu, MF_NEW_EMAIL, kMnml, CMD_NEW_EMAIL);
  menu->AddSeparatorItem();
  // Closing goes through QuitRequested, which refuses while a worker runs.
  AddItem(menu, MF_CLOSE, B_QUIT_REQUESTED, CMD_CLOSE);
  return menu;
}

BMenu* OrvikWin::BuildGroupsMenu() {
  BMenu* menu = new BMenu(MF_GROUP);
  AddItem(menu, MF_UPDATE_ALL, kMuga, CMD_UPDATE_ALL);
  AddItem(menu, MF_UPDATE_GROUP, kMugg, CMD_UPDATE_GROUP);
  AddItem(menu, MF_SHOW_NEW_GROUPS, kMsng, CMD_SHOW_NEW_GROUPS);
  AddItem(menu, MF_FIND_IN_GROUP, kMfnd, CMD_FIND_IN_GROUP);
  menu->AddSeparatorItem();
  // The three marking items leave the shortcut at 0, so they are reached from the menu alone.
  AddItem(menu, MF_MARK_THREAD_READ, kMmtr);
  AddItem(menu, MF_MARK_GROUP_READ, kMmgr);
  AddItem(menu, MF_MARK_ARTICLE_UNREAD, kMmau);
  menu->AddSeparatorItem();
  AddItem(menu, MF_REBUILD_LAST_READ, kMfgr, CMD_REBUILD_LAST_READ);
  AddItem(menu, MF_REBUILD_LAST_500, kMl3d, CMD_REBUILD_LAST_500);
  AddItem(menu, MF_REBUILD_FULL, kMfga, CMD_REBUILD_FULL);
  menu->AddSeparatorItem();
  AddItem(menu, MF_REBUILD_KEPT_INDEX, kMfki, CMD_REBUILD_KEPT_INDEX);
  AddItem(menu, MF_REBUILD_SENT_INDEX, kMfsi, CMD_REBUILD_SENT_INDEX);
  menu->AddSeparatorItem();
  // The Config menu offers this item too, with the same command and key; a change here belongs
  // there as well.
  AddItem(menu, MF_GENERAL_OPTIONS, kMrot, CMD_GENERAL_OPTIONS);
  return menu;
}

BMenu* OrvikWin::BuildFileConfig() {
  BMenu* menu = new BMenu(MF_CONFIG);
  AddItem(menu, MF_SERVER_AUTH, kMccn, CMD_SERVER_AUTH);
  AddItem(menu, MF_USER_ID, kMusr, CMD_USER_ID);
  AddItem(menu, MF_GENERAL_OPTIONS, kMrot, CMD_GENERAL_OPTIONS);
  menu->AddSeparatorItem();
  AddItem(menu, MF_GROUPS_CONTROL, kMgls, CMD_GROUPS_CONTROL);
  return menu;
}

BMenu* OrvikWin::BuildKillMenu() {
  BMenu* menu = new BMenu(MF_PEST_CONTROL);
  AddItem(menu, MF_KILLFILE_CONTROL, kMplk, CMD_KILLFILE_CONTROL);
  return menu;
}

BMenu* OrvikWin::BuildToolsMenu() {
  BMenu* menu = new BMenu(MF_TOOLS);
  // Shares the key 3 with "Rebuild with last 500 articles" in the Group menu, so the key triggers
  // just one of the two.
  AddItem(menu, MF_ROT13, kMr13, CMD_ROT13);
  menu->AddSeparatorItem();
  AddItem(menu, MF_UUDECODE_FILE, kMmud, CMD_UUDECODE_FILE);
  AddItem(menu, MF_KNIT, kMkit, CMD_KNIT);
  return menu;
}

BMenu* OrvikWin::BuildHelpMenu() {
  BMenu* menu = new BMenu(MF_HELP);
  AddItem(menu, MF_USING, kMhrr);
  menu->AddSeparatorItem();
  // Built by hand instead of through AddItem because it needs a target: without SetTarget the
  // request would go to the main window, not to the application object.
  BMenuItem* about = new BMenuItem(MF_ABOUT, new BMessage(B_ABOUT_REQUESTED));
  about->SetTarget(be_app);
  menu->AddItem(about);
  return menu;
}
