/*
 * Edits the user's identity in a modal window and builds the From line out of it. Apply passes the
 * typed texts through ComposeFromLine and then AcceptOrganization; only when both accept does it
 * update the record, write the file and close. The spoiling box takes another path: each toggle
 * goes into the record at once, and Cancel puts back the value kept at opening. The two checks use
 * no window state, so they can be called without a dialog.
 */
#include "config/BeUserConfig.h"

#include "app/CommandCodes.h"
#include "app/Globals.h"
#include "compose/NewArticle.h"
#include "config/ConfigFile.h"
#include "platform/interface/Button.h"
#include "platform/interface/CheckBox.h"
#include "platform/interface/StringView.h"
#include "platform/interface/TextControl.h"
#include "session/ReaderSession.h"

namespace {

constexpr uint32_t kMsat = FourCharCode("Msat");  // the spoiling box was toggled
constexpr uint32_t kMcan = FourCharCode("Mcan");  // Cancel
constexpr uint32_t kMatq = FourCharCode("Matq");  // Apply

constexpr float kLabelWidth = 80;

BTextControl* AddField(BView* parent, BRect frame, const char* name, const char* label,
                       const std::string& text, int32_t maxBytes) {
  BTextControl* field = new BTextControl(frame, name, label, text.c_str(), nullptr);
  field->SetDivider(kLabelWidth);
  field->SetMaxBytes(maxBytes);
  parent->AddChild(field);
  return field;
}

}  // namespace

// Only one of the two outputs is written: *fromLine on success, *reason on refusal. The caller's
// other string keeps what it held.
bool ComposeFromLine(std::string_view name, std::string_view address, bool munge,
                     std::string* fromLine, std::string* reason) {
  if (BreaksLine(name) || BreaksLine(address)) {
    *reason = "Name and address must each fit on one line.";
    return false;
  }
  std::string line(name);
  line += " <";
  line.append(address);
  if (munge) line += ".invalid";
  line += ">";
  // The length is checked on the finished line, because the punctuation adds 3 bytes and spoiling
  // 8 more: a name of 79 and an address of 45 make 127 plain but 135 spoiled.
  if (line.size() > kFromLineMax) {
    *reason = "Name and address are too long together for a From line.";
    return false;
  }
  // With both fields empty the line is " <>", 3 bytes, or " <.invalid>", 11 bytes. One byte more
  // means that a name or an address is there, so "Abc <>" passes.
  if (line.size() < (munge ? 12u : 4u)) {
    *reason = "Give a name or an e-mail address.";
    return false;
  }
  *fromLine = line;
  return true;
}

bool AcceptOrganization(std::string_view organization, std::string* reason) {
  if (BreaksLine(organization)) {
    *reason = "The organization must fit on one line.";
    return false;
  }
  if (organization.size() > kOrganizationMax) {
    *reason = "The organization is too long.";
    return false;
  }
  return true;
}

BeUserConfig::BeUserConfig(BRect frame, OrvikWin* window)
    : BWindow(frame, "User", B_MODAL_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
      session_(SessionOf(window)) {
  SettingsRecord settings;
  session_.settings.Update([&](SettingsRecord& record) {
    if (record.EmailAddress.empty()) record.MungeAddress = false;
    settings = record;
  });
  // Taken from the copy after the correction above, so Cancel cannot bring spoiling back for a
  // record that has no address.
  mungeAtOpening_ = settings.MungeAddress;

  BView* view = new BView(Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
  view->SetViewColor(190, 190, 190);
  AddChild(view);
  name_ = AddField(view, BRect(10, 10, 290, 30), "UserID", "Name or Nick", settings.RealName,
                   kRealNameMax);
  address_ = AddField(view, BRect(10, 40, 290, 60), "", "Email Address", settings.EmailAddress,
                      kEmailAddressMax);
  munge_ = new BCheckBox(BRect(10, 70, 290, 90), "IsValid", "Address not valid as is?",
                         new BMessage(kMsat));
  munge_->SetValue(settings.MungeAddress ? B_CONTROL_ON : B_CONTROL_OFF);
  view->AddChild(munge_);
  organization_ = AddField(view, BRect(10, 100, 290, 120), "Org", "Organization",
                           settings.Organization, kOrganizationMax);
  problem_ = new BStringView(BRect(10, 128, 290, 144), "Problem", "");
  problem_->SetHighColor(160, 0, 0);
  view->AddChild(problem_);
  view->AddChild(new BButton(BRect(10, 165, 140, 190), "CButton", "Cancel", new BMessage(kMcan)));
  view->AddChild(new BButton(BRect(160, 165, 290, 190), "AButton", "Apply", new BMessage(kMatq)));

  TNs = name_;
  TUn = address_;
  TPs = organization_;
  CAn = munge_;
}

void BeUserConfig::MessageReceived(BMessage* message) {
  switch (message->what) {
    case kMsat: {
      // Only the flag changes here; the stored From line keeps its form until Apply composes it
      // again.
      const bool munge = munge_->Value() == B_CONTROL_ON;
      session_.settings.Update([&](SettingsRecord& record) { record.MungeAddress = munge; });
      break;
    }
    case kMcan: {
      {
        // Undoes the toggles made since opening. The other fields need no undoing, as they reach
        // the record only through Apply, and the file is not written.
        session_.settings.Update(
            [&](SettingsRecord& record) { record.MungeAddress = mungeAtOpening_; });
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

void BeUserConfig::Apply() {
  const std::string name = name_->Text();
  const std::string address = address_->Text();
  const std::string organization = organization_->Text();
  const bool munge = munge_->Value() == B_CONTROL_ON;
  std::string fromLine, reason;
  // Nothing that is refused reaches the record.
  if (!ComposeFromLine(name, address, munge, &fromLine, &reason)) {
    problem_->SetText(reason.c_str());
    address_->MakeFocus(true);
    return;
  }
  if (!AcceptOrganization(organization, &reason)) {
    problem_->SetText(reason.c_str());
    organization_->MakeFocus(true);
    return;
  }
  // The From line and the parts it was composed from go in together, so the record does not hold a
  // line that disagrees with its name, address or spoiling flag.
  session_.settings.Update([&](SettingsRecord& settings) {
    settings.RealName = name;
    settings.EmailAddress = address;
    settings.MungeAddress = munge;
    settings.FromLine = fromLine;
    settings.Organization = organization;
  });
  WriteSessionSettings(session_);
  Quit();
}
