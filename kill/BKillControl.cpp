/*
 * Builds a modal window that lists the entries of the Killfile and the Filterfile and lets the
 * user add or remove them. The constructor lays out the views and then fills both lists from the
 * files. After that the controls drive everything through MessageReceived: the radio buttons only
 * set two flags, which the next added kill record uses, while the push buttons change a file first
 * and its list afterwards. The lists are not read again from the files, so each handler has to
 * keep its list in step itself.
 */
#include "kill/BKillControl.h"

#include <cstdlib>

#include "app/Globals.h"
#include "app/StatusLines.h"
#include "groups/GroupItem.h"
#include "index/DateStamp.h"
#include "kill/KillFile.h"
#include "kill/KillItem.h"
#include "kill/KillList.h"
#include "platform/app/AppDefs.h"
#include "platform/interface/Button.h"
#include "platform/interface/ListView.h"
#include "platform/interface/RadioButton.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/StringView.h"
#include "platform/interface/TextControl.h"
#include "session/ReaderSession.h"

namespace {

// The first four codes come from push buttons and act at once; the last four come from radio
// buttons and only choose what the next added record gets.
constexpr uint32_t kMbtt = FourCharCode("Mbtt");  // Add To Killfile
constexpr uint32_t kMptt = FourCharCode("Mptt");  // Remove selected from Killfile
constexpr uint32_t kMexp = FourCharCode("Mexp");  // Add Exp.
constexpr uint32_t kMrem = FourCharCode("Mrem");  // Rem Exp.
constexpr uint32_t kMd30 = FourCharCode("Md30");  // 1 Month
constexpr uint32_t kMinf = FourCharCode("Minf");  // Forever
constexpr uint32_t kMmar = FourCharCode("Mmar");  // Mark As Read
constexpr uint32_t kMdnk = FourCharCode("Mdnk");  // Don't Index

// The first size of the window, in which the frames in the constructor are laid out; the follow
// flags take over once it is resized.
constexpr float kWidth = 300;
constexpr float kHeight = 400;
// A Killfile or Filterfile the window would list has a few thousand records at most.
constexpr size_t kMaxListedFileBytes = size_t{16} << 20;

BStringView* Caption(BRect frame, const char* name, const char* text,
                     uint32_t follow = B_FOLLOW_LEFT | B_FOLLOW_TOP) {
  BStringView* caption = new BStringView(frame, name, text, follow);
  caption->SetHighColor(110, 110, 110);
  return caption;
}

struct Choice {
  const char* name;
  const char* label;
  uint32_t what;
};

// Radio buttons go together by their parent view: one view per choice, the first one on.
BView* RadioPair(BRect frame, const char* name, Choice on, Choice off) {
  BView* pair = new BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW);
  pair->SetViewColor(190, 190, 190);
  const float width = frame.Width();
  BRadioButton* first =
      new BRadioButton(BRect(0, 0, width, 18), on.name, on.label, new BMessage(on.what));
  // The first choice shows as on from the start, so callers pass the default first: 1 Month before
  // Forever, Mark As Read before Don't Index.
  first->SetValue(B_CONTROL_ON);
  pair->AddChild(first);
  pair->AddChild(
      new BRadioButton(BRect(0, 22, width, 40), off.name, off.label, new BMessage(off.what)));
  return pair;
}

// Says on the session's status panel why the file `name` was not written (nothing for a
// record refused before any write).
void SayNotWritten(ReaderSession& session, const char* name, const std::string& err) {
  if (err.empty()) return;
  session.status.Echo(kStatusInfo, NotWrittenText(name, err));
}

}  // namespace

// A null offender gives an empty preset, and a longer one is cut to kOffenderMax characters before
// it reaches the text field.
BKillControl::BKillControl(const char* offender, OrvikWin* window)
    : BWindow(BRect(XOrigin, YOrigin, XOrigin + kWidth, YOrigin + kHeight), kKillControlTitle,
              B_MODAL_WINDOW, B_NOT_ZOOMABLE),
      session_(SessionOf(window)),
      preset_(offender != nullptr ? std::string(offender).substr(0, kOffenderMax) : "") {
  // Never below the first size; the fields and the wide buttons widen, the kill list takes the
  // height the window gains, and what lies below it keeps to the bottom.
  KeepAtLeastPresentSize();
  constexpr uint32_t kWiden = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP;
  constexpr uint32_t kWidenAtBottom = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM;
  constexpr uint32_t kBottomLeft = B_FOLLOW_LEFT | B_FOLLOW_BOTTOM;
  // The follow flags of the controls work against this view, so it has to grow with the window
  // itself or none of them would move or widen.
  BView* view = new BView(Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
  view->SetViewColor(190, 190, 190);
  AddChild(view);

  BStringView* heading = new BStringView(BRect(10, 6, 200, 24), "heading", "Kill Control");
  BFont headingFont(FontFamily::kFixed, 14);
  heading->SetFont(&headingFont);
  heading->SetHighColor(180, 0, 0);
  view->AddChild(heading);

  BFont fixed(FontFamily::kFixed, 12);
  // A preset of fewer than two characters is not offered: the field starts empty, as it does
  // without an offender.
  offender_ = new BTextControl(BRect(10, 28, kWidth - 10, 46), "Troll", "Offender",
                               preset_.size() >= 2 ? preset_.c_str() : "", nullptr, kWiden);
  offender_->SetDivider(52);
  offender_->SetFont(&fixed);
  view->AddChild(offender_);

  view->AddChild(new BStringView(BRect(10, 52, 90, 66), "DurationCaption", "Duration"));
  view->AddChild(new BStringView(BRect(100, 52, 190, 66), "TypeCaption", "Kill Type"));
  view->AddChild(RadioPair(BRect(10, 68, 95, 110), "Duration", {"Month", "1 Month", kMd30},
                           {"Forever", "Forever", kMinf}));
  view->AddChild(RadioPair(BRect(100, 68, 195, 110), "KillType",
                           {"MarkRead", "Mark As Read", kMmar},
                           {"DontIndex", "Don't Index", kMdnk}));
  view->AddChild(new BButton(BRect(200, 76, kWidth - 10, 100), "KButton", "Add To Killfile ",
                             new BMessage(kMbtt), kWiden));

  view->AddChild(Caption(BRect(10, 114, 150, 128), "KilledCaption", "Kill Filed"));
  // The list ends at 276, short of the 290 where the fields end, because the scroll view adds its
  // bars outside the list's frame. List and scroll view both follow all sides: with a window 100
  // higher the list runs from 130 to 312 instead of 212, and the button below moves from 232 to
  // 332.
  kills_ = new BListView(BRect(10, 130, kWidth - 24, 212), "KillFile", B_SINGLE_SELECTION_LIST,
                         B_FOLLOW_ALL);
  view->AddChild(new BScrollView("scroll_kill", kills_, B_FOLLOW_ALL, 0, true, true));
  view->AddChild(new BButton(BRect(10, 232, kWidth - 10, 254), "RButton",
                             "Remove selected from Killfile ", new BMessage(kMptt),
                             kWidenAtBottom));

  view->AddChild(
      Caption(BRect(10, 260, 150, 274), "ExpressionsCaption", "Expressions", kBottomLeft));
  // The list follows its scroll view on all sides, but the scroll view only widens and keeps to
  // the bottom, so this list never gains height.
  filters_ = new BListView(BRect(10, 276, kWidth - 24, 326), "KillFilter", B_SINGLE_SELECTION_LIST,
                           B_FOLLOW_ALL);
  view->AddChild(new BScrollView("scroll_filter", filters_, kWidenAtBottom, 0, true, true));
  expression_ = new BTextControl(BRect(10, 346, kWidth - 10, 364), "Bad", "Expression", "", nullptr,
                                 kWidenAtBottom);
  expression_->SetDivider(64);
  expression_->SetFont(&fixed);
  view->AddChild(expression_);

  const float top = kHeight - 30, bottom = kHeight - 8;
  view->AddChild(new BButton(BRect(10, top, 80, bottom), "EButton", "Add Exp.", new BMessage(kMexp),
                             kBottomLeft));
  view->AddChild(new BButton(BRect(88, top, 158, bottom), "XButton", "Rem Exp.",
                             new BMessage(kMrem), kBottomLeft));
  // Close has no case of its own in MessageReceived; its message goes on to BWindow like any other
  // window's quit request.
  view->AddChild(new BButton(BRect(kWidth - 80, top, kWidth - 10, bottom), "QButton", "Close",
                             new BMessage(B_QUIT_REQUESTED), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM));

  // As the main window does, the window keeps where later windows are placed.
  XOrigin = kWidth / 2;
  YOrigin = kHeight / 2;
  // Comes last because it adds rows to kills_ and filters_, which must exist by then.
  MakeKillScreen();
}

// The rows were made with new, and they are cleared here while the list views still exist; the
// views go later, with the window's base class.
BKillControl::~BKillControl() {
  if (kills_ != nullptr) kills_->DeleteAllItems();
  if (filters_ != nullptr) filters_->DeleteAllItems();
}

// The session's own clock wins over the system clock. The listed days and the newly added records
// both go through here, so they agree on what day it is.
const LocalClock& BKillControl::Clock() const {
  return session_.clock != nullptr ? *session_.clock : SystemLocalClock();
}

// Base 10 is given outright, as a stamp with a leading zero would be read as octal if the base
// were left to strtol.
long BKillControl::Today() const {
  return std::strtol(DayStamp(Clock().Now()).c_str(), nullptr, 10);
}

// Adds rows without emptying the lists, so a second call would show each entry twice. A file that
// yields no text simply leaves its list empty.
void BKillControl::MakeKillScreen() {
  const long today = Today();
  if (auto text = ReadKillRules(session_.data.Path(kKillFileName), kMaxListedFileBytes)) {
    for (const KillListEntry& entry : ReadKillList(*text, today)) {
      kills_->AddItem(new KillItem(entry.offender, entry.days, entry.type));
    }
  }
  if (auto text = ReadKillRules(session_.data.Path(kFilterFileName), kMaxListedFileBytes)) {
    for (const std::string& line : ReadFilterList(*text)) {
      // The row's text must be the expression unchanged, since RemFilterfile reads it back from
      // the row to find what to remove from the file.
      filters_->AddItem(new GroupItem(line.c_str(), " "));
    }
  }
}

void BKillControl::MessageReceived(BMessage* message) {
  switch (message->what) {
    case kMbtt:
      AddKillfile();
      break;
    case kMptt:
      RemKillfile();
      break;
    case kMexp:
      AddFilterfile();
      break;
    case kMrem:
      RemFilterfile();
      break;
    case kMd30:
    case kMinf:
      // Both buttons of a pair share one branch: kMd30 sets the flag to true and kMinf to false,
      // so the flag follows the button pressed last. The kill type below works the same way.
      oneMonth_ = message->what == kMd30;
      break;
    case kMmar:
    case kMdnk:
      dontIndex_ = message->what == kMdnk;
      break;
    default:
      // Messages without a case must reach the base class, or the window would lose its standard
      // handling.
      BWindow::MessageReceived(message);
      break;
  }
}

// The record is written before the row is added, so a refused or failed write leaves the list as
// it was. The field then keeps its text, and the user can correct it or try again.
void BKillControl::AddKillfile() {
  std::string err;
  auto added =
      AddKillRecord(session_.data.Path(kKillFileName), offender_->Text(),
                    oneMonth_ ? KillDuration::kOneMonth : KillDuration::kForever,
                    dontIndex_ ? KillType::kDontIndex : KillType::kMarkAsRead, Clock().Now(), &err);
  if (!added) {
    SayNotWritten(session_, kKillFileName, err);
    return;
  }
  // The row is built from the record handed back, not from the field, so its offender, days and
  // type are those of the record that was added.
  kills_->AddItem(new KillItem(added->offender, added->days, added->type));
  offender_->SetText("");
}

void BKillControl::AddFilterfile() {
  // One copy of the text serves both the file and the row, so the two cannot differ.
  const std::string expression = expression_->Text();
  std::string err;
  if (!AddFilterExpression(session_.data.Path(kFilterFileName), expression, &err)) {
    SayNotWritten(session_, kFilterFileName, err);
    return;
  }
  filters_->AddItem(new GroupItem(expression.c_str(), " "));
  expression_->SetText("");
}

void BKillControl::RemKillfile() {
  const int32_t row = kills_->CurrentSelection();
  // A negative row means that nothing is selected, and ItemAt must not be asked for it.
  if (row < 0) return;
  // The record is looked up in the file by the row's text, not by its position. The text is copied
  // because the row is deleted further down.
  const std::string offender = static_cast<KillItem*>(kills_->ItemAt(row))->Text();
  Removal removal = RemoveKillRecord(session_.data.Path(kKillFileName),
                                     session_.data.Path(kKillTempFileName), offender);
  // With either of these results the row stays in the list.
  if (removal == Removal::kNoFile || removal == Removal::kUnreadable) return;
  // RemoveItem only takes the row out of the list and hands it back; without the delete it would
  // leak.
  delete kills_->RemoveItem(row);
}

// Works as RemKillfile does, on the other file and list. Both removals pass the same temporary
// file name, which they can share here because the window handles its messages one after another.
void BKillControl::RemFilterfile() {
  const int32_t row = filters_->CurrentSelection();
  if (row < 0) return;
  const std::string expression = static_cast<GroupItem*>(filters_->ItemAt(row))->Text();
  Removal removal = RemoveFilterExpression(session_.data.Path(kFilterFileName),
                                           session_.data.Path(kKillTempFileName), expression);
  if (removal == Removal::kNoFile || removal == Removal::kUnreadable) return;
  delete filters_->RemoveItem(row);
}
