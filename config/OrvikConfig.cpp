/*
 * Shows the stored server settings in a modal dialog and hands the edited texts to
 * ApplyServerFields. The constructor fills the controls from one copy of the settings, and the
 * check box and buttons then drive MessageReceived. The authentication flag is the exception to
 * editing in the controls: toggling it goes straight to the shared settings, while the texts stay
 * in their fields until Apply. The outcome of Apply decides whether the window closes or stays
 * open on the field to correct.
 */
#include "config/OrvikConfig.h"

#include "app/CommandCodes.h"
#include "app/Globals.h"
#include "app/StatusLines.h"
#include "config/ConfigFile.h"
#include "config/ServerChange.h"
#include "platform/interface/Button.h"
#include "platform/interface/CheckBox.h"
#include "platform/interface/StringView.h"
#include "platform/interface/TextControl.h"
#include "session/ReaderSession.h"

namespace {

constexpr uint32_t kMsat = FourCharCode("Msat");  // the authentication box was toggled
constexpr uint32_t kMcan = FourCharCode("Mcan");  // Cancel
constexpr uint32_t kMatq = FourCharCode("Matq");  // Apply

constexpr char kPasswordPlaceholder[] = "********";
constexpr float kLabelWidth = 64;

BTextControl* AddField(BView* parent, BRect frame, const char* name, const char* label,
                       const std::string& text, int32_t maxBytes) {
  // No message is attached, so editing a field notifies nobody; the text is read when Apply runs.
  BTextControl* field = new BTextControl(frame, name, label, text.c_str(), nullptr);
  field->SetDivider(kLabelWidth);
  field->SetMaxBytes(maxBytes);
  parent->AddChild(field);
  return field;
}

}  // namespace

OrvikConfig::OrvikConfig(BRect frame, OrvikWin* window)
    : BWindow(frame, "Config", B_MODAL_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
      session_(SessionOf(window)) {
  const SettingsRecord settings = session_.settings.Get();
  const std::string& server = settings.NewsServer;
  authAtOpening_ = settings.AuthNeeded;
  // The same string goes to ApplyServerFields, which keeps the stored password when the field
  // still equals it. With no stored password both are empty, so an untouched field keeps it empty.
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
  // SetValue sends no kMsat, so the fields' first state has to be set here.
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
      // ServerFields carries no flag: ApplyServerFields reads AuthNeeded from the store, and with
      // it off ignores the user name and password texts.
      session_.settings.Update([&](SettingsRecord& record) { record.AuthNeeded = on; });
      ShowAuthFields(on);
      break;
    }
    case kMcan: {
      session_.settings.Update([&](SettingsRecord& record) { record.AuthNeeded = authAtOpening_; });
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
  SessionServerLink link(session_);
  const ServerApplyResult result =
      ApplyServerFields({server_->Text(), userName_->Text(), password_->Text(), placeholder_},
                        session_.settings, session_.data.Root(), link);
  if (!result.notice.empty()) session_.status.Echo(kStatusInfo, result.notice);
  // Not an alternative to the notice: if a job holds the old connection and the write fails, both
  // are reported.
  if (result.outcome == ServerApply::kNotWritten) {
    ReportSettingsNotWritten(session_, result.writeError);
  }
  // A refused server has changed no settings. A missing user name is found later, when the server
  // and password are already in the store but not in the file.
  if (result.outcome == ServerApply::kServerRefused) {
    server_->MakeFocus(true);
  } else if (result.outcome == ServerApply::kUserNameMissing) {
    userName_->MakeFocus(true);
  } else {
    Quit();  // a file that could not be written closes the dialog too; the settings stay taken
  }
}
