// Temporary: the main window's widgets and menus are not built yet.
#include "app/OrvikApp.h"
#include "app/OrvikWin.h"

void OrvikWin::BuildWidgets() {}
BMenu* OrvikWin::BuildFileMenu() { return nullptr; }
BMenu* OrvikWin::BuildGroupsMenu() { return nullptr; }
BMenu* OrvikWin::BuildFileConfig() { return nullptr; }
BMenu* OrvikWin::BuildKillMenu() { return nullptr; }
BMenu* OrvikWin::BuildToolsMenu() { return nullptr; }
BMenu* OrvikWin::BuildHelpMenu() { return nullptr; }
void OrvikWin::Help() {}
void OrvikApp::AboutRequested() {}
