#include "config/OrvikConfig.h"

#include <unistd.h>

#include <cstring>

#include "app/CommandCodes.h"
#include "app/Globals.h"
#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "config/ServerField.h"
#include "groups/GroupList.h"
#include "platform/interface/Button.h"
#include "platform/interface/CheckBox.h"
#include "platform/interface/StringView.h"
#include "platform/interface/TextControl.h"

namespace {

constexpr uint32_t kMsat = FourCharCode("Msat");  // the authentication box was toggled
constexpr uint32_t kMcan = FourCharCode("Mcan");  // Cancel
constexpr uint32_t kMatq = FourCharCode("Matq");  // Apply

constexpr char kPasswordPlaceholder[] = "********";
constexpr float kLabelWidth = 64;

BTextControl* AddField(BView* parent, BRect frame, const char* name, const char* label,
                       const std::string& text, int32_t maxBytes) {
  BTextControl* field = new BTextControl(frame, name, label, text.c_str(), nullptr);
  field->SetDivider(kLabelWidth);
  field->SetMaxBytes(maxBytes);
  parent->AddChild(field);
  return field;
}

}  // namespace

OrvikConfig::OrvikConfig(BRect frame, OrvikWin* window)
    : BWindow(frame, "Config", B_MODAL_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE), window_(window) {
  SettingsRecord settings = window_->CurrentSettings();
  std::string server;
  {
    std::lock_guard<std::mutex> lock(window_->SettingsMutex);
    server = NewsServer;
  }
  authAtOpening_ = settings.AuthNeeded;
  placeholder_ = settings.Password.empty() ? "" : kPasswordPlaceholder;

  BView* view = new BView(Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
  view->SetViewColor(190, 190, 190);
  AddChild(view);

  server_ = AddField(view, BRect(10, 10, 190, 30), "INewsServer", "News Server", server,
                     kNewsServerMax);
  auth_ = new BCheckBox(BRect(10, 40, 190, 60), "IAuth", "Authenication needed",
                        new BMessage(kMsat));
  auth_->SetValue(settings.AuthNeeded ? B_CONTROL_ON : B_CONTROL_OFF);
  view->AddChild(auth_);
  userName_ = AddField(view, BRect(10, 70, 190, 90), "IUserName", "Username", settings.UserName,
                       kUserNameMax);
  password_ = AddField(view, BRect(10, 100, 190, 120), "IPassWord", "Password", placeholder_,
                       kPasswordMax);
  password_->HideTyping(true);
  ShowAuthFields(settings.AuthNeeded);
  // The server forms, under the fields: a plain host, a port, TLS, IPv6.
  view->AddChild(new BStringView(BRect(10, 130, 190, 150), "IServerHint",
                                 "host:port, nntps://host, [::1]:119"));

  view->AddChild(new BButton(BRect(10, 165, 90, 190), "CButton", "Cancel", new BMessage(kMcan)));
  view->AddChild(new BButton(BRect(110, 165, 190, 190), "AButton", "Apply", new BMessage(kMatq)));

  TNs = server_;
  CAn = auth_;
  TUn = userName_;
  TPs = password_;
}

void OrvikConfig::ShowAuthFields(bool enabled) {
  userName_->SetEnabled(enabled);
  password_->SetEnabled(enabled);
}

void OrvikConfig::MessageReceived(BMessage* message) {
  switch (message->what) {
    case kMsat: {
      bool on = auth_->Value() == B_CONTROL_ON;
      {
        std::lock_guard<std::mutex> lock(window_->SettingsMutex);
        window_->Settings.AuthNeeded = on;
      }
      ShowAuthFields(on);
      break;
    }
    case kMcan: {
      {
        std::lock_guard<std::mutex> lock(window_->SettingsMutex);
        window_->Settings.AuthNeeded = authAtOpening_;
      }
      Quit();
      break;
    }
    case kMatq:
      Apply();
      break;
    default:
      BWindow::MessageReceived(message);
      break;
  }
}

void OrvikConfig::Apply() {
  // A field that can name no server is refused before anything is taken from the dialog.
  const std::string problem = ServerFieldProblem(server_->Text());
  if (!problem.empty()) {
    window_->StatusPanel->NSStat(kStatusInfo, problem.c_str());
    server_->MakeFocus(true);
    return;
  }
  bool userMissing = false;
  bool serverChanged = false;
  {
    std::lock_guard<std::mutex> lock(window_->SettingsMutex);
    serverChanged = !SameServer(NewsServer, server_->Text());
    std::strncpy(NewsServer, server_->Text(), kNewsServerMax);
    NewsServer[kNewsServerMax] = '\0';
    SettingsRecord& settings = window_->Settings;
    if (settings.AuthNeeded) {
      settings.UserName = std::string(userName_->Text()).substr(0, kUserNameMax);
      // The placeholder left as it is keeps the stored password; anything else replaces it.
      if (placeholder_ != password_->Text()) {
        settings.Password = std::string(password_->Text()).substr(0, kPasswordMax);
      }
      userMissing = settings.UserName.empty();
    }
  }
  if (userMissing) {
    userName_->MakeFocus(true);
    return;
  }
  // The group list is the old server's: without it the next start-up job fetches the new
  // server's whole list instead of taking the old one for it. The same server keeps its list.
  if (serverChanged) {
    for (const char* name : {kNewsGroupsFileName, kLatestGroupsFileName}) {
      unlink(OrvikWin::DataPath(name).c_str());
    }
  }
  // Another server than the one connected: the connection to the old one is closed, so that
  // writing the settings connects to the new one and starts the start-up job on it.
  if (serverChanged && Socket != -1) {
    if (window_->Lockout.load() || window_->RunningJobs.load() > 0) {
      window_->StatusPanel->NSStat(kStatusInfo,
                                   "The new server is used from the next (Re)Connect.");
    } else {
      window_->DropConnection();
    }
  }
  window_->ConfigWrite();
  Quit();
}
