#include "config/OrvikConfig.h"

#include "app/CommandCodes.h"
#include "app/Globals.h"
#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "config/ServerChange.h"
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

// The main window's connection, as applying another server closes and re-makes it.
class MainWindowLink : public ServerLink {
 public:
  explicit MainWindowLink(OrvikWin* window) : window_(window) {}
  bool Connected() override { return Socket != -1; }
  bool JobRunning() override {
    return window_->Session().jobs.Lockout.load() || window_->Session().jobs.RunningJobs.load() > 0;
  }
  void Drop() override { window_->DropConnection(); }
  void Reconnect() override { window_->RecheckNetwork(); }

 private:
  OrvikWin* window_;
};

}  // namespace

OrvikConfig::OrvikConfig(BRect frame, OrvikWin* window)
    : BWindow(frame, "Config", B_MODAL_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE), window_(window) {
  const SettingsRecord settings = window_->Session().settings.Get();
  const std::string& server = settings.NewsServer;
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
      window_->Session().settings.Update([&](SettingsRecord& record) { record.AuthNeeded = on; });
      ShowAuthFields(on);
      break;
    }
    case kMcan: {
      window_->Session().settings.Update(
          [&](SettingsRecord& record) { record.AuthNeeded = authAtOpening_; });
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
  MainWindowLink link(window_);
  const ServerApplyResult result =
      ApplyServerFields({server_->Text(), userName_->Text(), password_->Text(), placeholder_},
                        window_->Session().settings, window_->Session().data.Root(), link);
  if (!result.notice.empty()) window_->StatusPanel->NSStat(kStatusInfo, result.notice.c_str());
  if (result.outcome == ServerApply::kNotWritten) window_->ReportSettingsNotWritten(result.writeError);
  if (result.outcome == ServerApply::kServerRefused) {
    server_->MakeFocus(true);
  } else if (result.outcome == ServerApply::kUserNameMissing) {
    userName_->MakeFocus(true);
  } else {
    Quit();  // a file that could not be written closes the dialog too; the settings stay taken
  }
}
