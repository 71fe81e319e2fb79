// Temporary: the connection is not built yet. Every operation reports that there is no server.
#include "app/OrvikWin.h"

bool OrvikWin::GetaSocket() { return false; }
int OrvikWin::NLineReturn() { return 0; }
bool OrvikWin::NCommand(const char*) { return false; }
bool OrvikWin::ReIntConnect() { return false; }
void OrvikWin::NQuit() {}
void OrvikWin::AquireServer() {}
const char* OrvikWin::NTTP_resp(int) { return "No data returned"; }
bool OrvikWin::Authentication() { return false; }
