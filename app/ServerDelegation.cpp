// The main window's connection, settings and group-list methods by their names of old, each the
// session's code (nntp/ServerSession.h, config/ConfigFile.h, groups/GroupListFetch.h), and what
// the session's windows ask of the main window (session/MainView.h). Setting the session up at
// start-up also holds the main window's lists and menus off while it goes on.
#include "app/CommandCodes.h"
#include "app/OrvikWin.h"
#include "config/ConfigFile.h"
#include "groups/GroupListFetch.h"
#include "platform/interface/ListView.h"
#include "platform/interface/Menu.h"

bool OrvikWin::GetaSocket() { return session_.server.GetaSocket(); }
int OrvikWin::NLineReturn() { return session_.server.NLineReturn(); }
bool OrvikWin::NCommand(const char* command) { return session_.server.NCommand(command); }
bool OrvikWin::ReIntConnect() { return session_.server.ReIntConnect(); }
void OrvikWin::NQuit() { session_.server.NQuit(); }
bool OrvikWin::Authentication() { return session_.server.Authentication(); }
const char* OrvikWin::NTTP_resp(int code) { return session_.server.NTTP_resp(code); }
void OrvikWin::ConfigRead() { ReadSessionSettings(session_); }
bool OrvikWin::ConfigWrite() { return WriteSessionSettings(session_); }
void OrvikWin::RecheckNetwork() { ::RecheckNetwork(session_); }
void OrvikWin::ReportSettingsNotWritten(const std::string& why) {
  ::ReportSettingsNotWritten(session_, why);
}

bool OrvikWin::GetGroups() { return FetchGroupList(session_); }
bool OrvikWin::GetNewGroups() { return FetchNewGroups(session_); }

void OrvikWin::RestartStartupJob() { PostMessage(kMget); }

void OrvikWin::AquireServer() {
  // While the session is set up, the lists may not start anything and the menus are off.
  if (Lock()) {
    if (SubscribedList) SubscribedList->SetSelectionMessage(new BMessage(kMxxx));
    if (ThreadList) ThreadList->SetInvocationMessage(new BMessage(kMxxx));
    if (MenuBar) MenuBar->SetEnabled(false);
    Unlock();
  }

  ReIntConnect();
  // The group list is needed offline too; new groups and resending need the server.
  GetGroups();
  if (News.Connected()) {
    GetNewGroups();
    RecoverResend();
  }

  if (Lock()) {
    if (ThreadList) ThreadList->SetInvocationMessage(new BMessage(kMvtn));
    if (MenuBar) MenuBar->SetEnabled(true);
    if (SubscribedList) SubscribedList->SetSelectionMessage(new BMessage(kMgch));
    Unlock();
  }
}
