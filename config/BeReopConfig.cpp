/*
 * Shows the general options in a modal window and stores them when the user applies them. The
 * constructor fills the controls from a copy of the settings record. Until Apply, the user's edits
 * live only in the four check boxes, which are read at the end, and in choice_, which the radio
 * buttons update through messages. Apply moves both into the record and writes the file; Cancel
 * just closes the window.
 */
#include "config/BeReopConfig.h"

#include "app/CommandCodes.h"
#include "config/ConfigFile.h"
#include "platform/interface/Box.h"
#include "platform/interface/Button.h"
#include "platform/interface/CheckBox.h"
#include "platform/interface/Font.h"
#include "platform/interface/RadioButton.h"
#include "platform/interface/StringView.h"
#include "session/ReaderSession.h"

namespace {

constexpr uint32_t kMrr1 = FourCharCode("Mrr1");
constexpr uint32_t kMrr2 = FourCharCode("Mrr2");
constexpr uint32_t kMrr3 = FourCharCode("Mrr3");
constexpr uint32_t kMddd = FourCharCode("Mddd");  // Default
constexpr uint32_t kMcan = FourCharCode("Mcan");  // Cancel
constexpr uint32_t kMatq = FourCharCode("Matq");  // Apply

BStringView* AddTitle(BView* parent, BRect frame, const char* name, const char* text) {
  BStringView* title = new BStringView(frame, name, text);
  title->SetFont(be_fixed_font);
  title->SetHighColor(0, 0, 180);
  parent->AddChild(title);
  return title;
}

// Returns the control in its own type, so the constructor can place it, set it and keep the
// pointer in one expression.
template <typename Control>
Control* AddTo(BView* box, Control* control, bool on) {
  box->AddChild(control);  // a radio button turned on clears its siblings: add it first
  control->SetValue(on ? B_CONTROL_ON : B_CONTROL_OFF);
  return control;
}

}  // namespace

BeReopConfig::BeReopConfig(BRect frame, OrvikWin* window)
    : BWindow(frame, "User", B_MODAL_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
      session_(SessionOf(window)) {
  SettingsRecord s;
  // Opening the dialog can already change the record: without a stored address, spoiling is
  // switched off, and Cancel does not undo that. The copy is taken after this correction.
  session_.settings.Update([&](SettingsRecord& record) {
    if (record.EmailAddress.empty()) record.MungeAddress = false;
    s = record;
  });
  // Radio buttons report only when clicked, so an Apply without a click stores this starting value
  // again.
  choice_ = s.NewGroupFetch;

  BView* view = new BView(Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
  view->SetViewColor(190, 190, 190);
  AddChild(view);

  AddTitle(view, BRect(10, 5, 290, 20), "ROTitle1", "General Options.");
  BBox* options = new BBox(BRect(5, 22, 295, 110));
  view->AddChild(options);
  noCount_ = AddTo(options, new BCheckBox(BRect(5, 5, 285, 23), "FastR",
                                          "Don't count articles in thread,(faster).", nullptr),
                   s.NoCount);
  viewAll_ = AddTo(options, new BCheckBox(BRect(5, 25, 285, 43), "ViewU",
                                          "Start with View all,(Default is view unread only).",
                                          nullptr),
                   s.StartViewAll);
  // The box asks the opposite of what is stored: SaveSent true shows it off. Apply inverts it
  // again, and the box for decoded binaries works the same way.
  dontSave_ = AddTo(options,
                    new BCheckBox(BRect(5, 45, 285, 63), "DSS", "Don't save sent articles", nullptr),
                    !s.SaveSent);
  deleteDecoded_ = AddTo(options, new BCheckBox(BRect(5, 65, 285, 83), "DSA",
                                                "Delete decoded binaries on exit", nullptr),
                         !s.KeepDecoded);

  AddTitle(view, BRect(10, 113, 290, 128), "ROTitle2", "New Group Creation Options.");
  BBox* fetch = new BBox(BRect(5, 130, 295, 192));
  view->AddChild(fetch);
  ask_ = AddTo(fetch, new BRadioButton(BRect(5, 3, 285, 21), "ngroup",
                                       "Prompt for new group fetch options.", new BMessage(kMrr1)),
               s.NewGroupFetch == 1);
  // This button also stands for a stored value outside 1 to 3, so one of the three is on whatever
  // the record holds.
  last500_ = AddTo(fetch, new BRadioButton(BRect(5, 22, 285, 40), "ngroup",
                                           "Fetch only last 500 articles.", new BMessage(kMrr2)),
                   s.NewGroupFetch != 1 && s.NewGroupFetch != 3);
  all_ = AddTo(fetch, new BRadioButton(BRect(5, 41, 285, 59), "ngroup",
                                       "Fetch all articles in new group.", new BMessage(kMrr3)),
               s.NewGroupFetch == 3);

  view->AddChild(new BButton(BRect(10, 196, 95, 218), "CButton", "Cancel", new BMessage(kMcan)));
  view->AddChild(new BButton(BRect(107, 196, 192, 218), "DButton", "Default", new BMessage(kMddd)));
  view->AddChild(new BButton(BRect(205, 196, 290, 218), "AButton", "Apply", new BMessage(kMatq)));
}

void BeReopConfig::MessageReceived(BMessage* message) {
  switch (message->what) {
    case kMrr1:
      choice_ = 1;
      break;
    case kMrr2:
      choice_ = 2;
      break;
    case kMrr3:
      choice_ = 3;
      break;
    case kMddd:
      // All four off means counting articles, starting with unread ones, saving sent articles and
      // keeping decoded binaries. The record stays as it is until Apply.
      for (BCheckBox* box : {noCount_, viewAll_, dontSave_, deleteDecoded_}) {
        box->SetValue(B_CONTROL_OFF);
      }
      ask_->SetValue(B_CONTROL_ON);
      last500_->SetValue(B_CONTROL_OFF);
      all_->SetValue(B_CONTROL_OFF);
      // Setting a radio button from code sends no message, so choice_ must be set here too;
      // otherwise Apply would store the earlier choice.
      choice_ = 1;
      break;
    case kMatq: {
      const bool noCount = noCount_->Value() == B_CONTROL_ON;
      const bool viewAll = viewAll_->Value() == B_CONTROL_ON;
      const bool saveSent = dontSave_->Value() != B_CONTROL_ON;
      const bool keepDecoded = deleteDecoded_->Value() != B_CONTROL_ON;
      session_.settings.Update([&](SettingsRecord& s) {
        s.NoCount = noCount;
        s.StartViewAll = viewAll;
        s.SaveSent = saveSent;
        s.KeepDecoded = keepDecoded;
        s.NewGroupFetch = choice_;
      });
      // The file is written from the session's record, not from the controls, so the update above
      // has to come first. This call also retries the connection when there is none.
      WriteSessionSettings(session_);
      Quit();
      break;
    }
    case kMcan:
      Quit();
      break;
    default:
      BWindow::MessageReceived(message);
      break;
  }
}
