#include "groups/GroupControl.h"

#include <mutex>

#include "app/CommandCodes.h"
#include "app/Globals.h"
#include "app/StatusLines.h"
#include "app/Workers.h"
#include "groups/GroupControlModel.h"
#include "groups/GroupItem.h"
#include "groups/GroupList.h"
#include "groups/GroupListFetch.h"
#include "groups/SubscribedGroups.h"
#include "groups/SubscriptionChange.h"
#include "platform/app/Messenger.h"
#include "platform/interface/Button.h"
#include "platform/interface/ListView.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/StringView.h"
#include "platform/interface/TextControl.h"
#include "session/MainView.h"
#include "session/ReaderSession.h"

namespace {

constexpr uint32_t kMcan = FourCharCode("Mcan");  // Cancel
constexpr uint32_t kMatq = FourCharCode("Matq");  // Apply
constexpr uint32_t kMfng = FourCharCode("Mfng");  // Find
constexpr uint32_t kMfnx = FourCharCode("Mfnx");  // Next
constexpr uint32_t kMsgn = FourCharCode("Msgn");  // Subscribe
constexpr uint32_t kMuns = FourCharCode("Muns");  // Unsubscribe
constexpr uint32_t kMrfl = FourCharCode("Mrfl");  // Refresh List
constexpr uint32_t kMrfd = FourCharCode("Mrfd");  // the refreshed list is in "NewsGroups"

// The full list of a large server is some megabytes; a bound keeps a runaway file out of memory.
constexpr size_t kMaxListBytes = size_t{512} << 20;
constexpr size_t kMaxSubscribedBytes = size_t{16} << 20;

// The window that asked for the last refresh of the group list, told when it is done; a window
// closed meanwhile is not told.
std::mutex refreshMutex;
BMessenger refreshAsker;

// Refresh List: asks the server for the groups made since the list's stamp and merges them into
// "NewsGroups", as the start-up job does, connecting first when there is no connection.
void RefreshGroupList(OrvikWin* window, const JobStart&) {
  ReaderSession& session = SessionOf(window);
  if (!session.server.Connection().Connected()) session.server.ReIntConnect();
  if (session.server.Connection().Connected()) FetchNewGroups(session);
  std::lock_guard<std::mutex> lock(refreshMutex);
  refreshAsker.SendMessage(kMrfd);
}

constexpr NetworkJob kRefreshListJob{
    .workerName = "GetNewGlist",
    .priority = kGroupListPriority,
    .disables = kUpdateGroupControl | kUpdateAllControl | kNewArticleControl,
    .body = RefreshGroupList,
};

// CurrentSelection(i) gives the row of the i-th selected item and a negative value past the last
// one, which ends the loop: with rows 2 and 5 selected the result is {2, 5}.
std::vector<int32_t> SelectedRows(const BListView* list) {
  std::vector<int32_t> rows;
  for (int32_t i = 0, row; (row = list->CurrentSelection(i)) >= 0; ++i) rows.push_back(row);
  return rows;
}

}  // namespace

GroupControl::GroupControl(BRect frame, OrvikWin* window)
    : BWindow(frame, "Config", B_TITLED_WINDOW, B_NOT_ZOOMABLE), session_(SessionOf(window)) {}

// The lists are null if Build never ran. This body runs before BWindow's destructor, while the
// list views still exist to give up their rows.
GroupControl::~GroupControl() {
  if (all_ != nullptr) all_->DeleteAllItems();
  if (subscribed_ != nullptr) subscribed_->DeleteAllItems();
}

void GroupControl::Open(BRect frame, OrvikWin* window) {
  ReaderSession& session = SessionOf(window);
  std::string list;
  if (!ReadSessionFile(session, kNewsGroupsFileName, kMaxListBytes, &list)) return;
  std::vector<std::string> subscribed;
  if (!MakeSubscribedFileIfAbsent(session)) {
    std::string text;
    // Not a plain file: the window opens with nothing subscribed, and Apply refuses to save.
    ReadSessionFile(session, kSubscribedFileName, kMaxSubscribedBytes, &text);
    for (const SubscribedEntry& entry : ParseSubscribed(text)) subscribed.push_back(entry.groupLine);
  }
  GroupControl* control = new GroupControl(frame, window);
  control->Build(GroupListLines(list), subscribed);
  control->Show();
}

void GroupControl::Build(const std::vector<std::string>& all,
                         const std::vector<std::string>& subscribed) {
  allLines_ = all;
  search_ = std::make_unique<GroupSearch>(allLines_);
  const float width = Bounds().Width(), height = Bounds().Height();
  const float half = width / 2;
  // Never below the first size; the find field widens with its buttons at the right, the full
  // list grows down and the subscribed list takes the width the window gains, and the buttons
  // keep to the bottom corners.
  KeepAtLeastPresentSize();
  constexpr uint32_t kRight = B_FOLLOW_RIGHT | B_FOLLOW_TOP;
  constexpr uint32_t kBottomLeft = B_FOLLOW_LEFT | B_FOLLOW_BOTTOM;
  constexpr uint32_t kBottomRight = B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM;
  BView* view = new BView(Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
  view->SetViewColor(190, 190, 190);
  AddChild(view);

  find_ = new BTextControl(BRect(10, 8, half + 40, 26), "Findgroup", "Find group", "", nullptr,
                           B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
  find_->SetDivider(64);
  // Enter in the field runs Find.
  find_->SetMessage(new BMessage(kMfng));
  view->AddChild(find_);
  auto button = [&](BRect r, const char* name, const char* label, uint32_t what, uint32_t follow) {
    BButton* b = new BButton(r, name, label, new BMessage(what), follow);
    view->AddChild(b);
    buttons_.push_back(b);
  };
  button(BRect(half + 50, 6, half + 110, 28), "FButton", "Find", kMfng, kRight);
  button(BRect(half + 120, 6, width - 10, 28), "NButton", "Next", kMfnx, kRight);

  view->AddChild(new BStringView(BRect(10, 34, half - 10, 48), "Status View", "All Newsgroups"));
  view->AddChild(
      new BStringView(BRect(half + 4, 34, width - 10, 48), "Status View1", "Subscribe Newsgroups"));
  const float listBottom = height - 44;
  all_ = new BListView(BRect(10, 52, half - 24, listBottom), "All Groups",
                       B_MULTIPLE_SELECTION_LIST, B_FOLLOW_ALL);
  for (const std::string& line : allLines_) all_->AddItem(new GroupItem(line.c_str(), " "));
  view->AddChild(new BScrollView("scroll_allgroups", all_, B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, 0,
                                 false, true));
  subscribed_ = new BListView(BRect(half + 4, 52, width - 24, listBottom), "Sub'd Groups",
                              B_MULTIPLE_SELECTION_LIST, B_FOLLOW_ALL);
  view->AddChild(new BScrollView("scroll_allgroups", subscribed_, B_FOLLOW_ALL, 0, false, true));
  FillSubscribed(subscribed);

  const float top = height - 34, bottom = height - 10;
  button(BRect(10, top, 100, bottom), "SButton", "Subscribe", kMsgn, kBottomLeft);
  button(BRect(110, top, 200, bottom), "UButton", "Unsubscribe", kMuns, kBottomLeft);
  button(BRect(width - 170, top, width - 95, bottom), "CButton", "Cancel", kMcan, kBottomRight);
  button(BRect(width - 85, top, width - 10, bottom), "AButton", "Apply", kMatq, kBottomRight);
  // Above the full list, which it fills again.
  button(BRect(half - 110, 30, half - 24, 50), "RButton", "Refresh List", kMrfl,
         B_FOLLOW_LEFT | B_FOLLOW_TOP);
  refresh_ = buttons_.back();
}

void GroupControl::FillAll(const std::vector<std::string>& lines) {
  all_->DeleteAllItems();
  allLines_ = lines;
  search_ = std::make_unique<GroupSearch>(allLines_);
  for (const std::string& line : allLines_) all_->AddItem(new GroupItem(line.c_str(), " "));
}

// Takes strings of its own, not pointers into the rows, because the old rows go before the new
// ones are made.
void GroupControl::FillSubscribed(const std::vector<std::string>& lines) {
  // Rebuilt whole: inserting rows one by one at the top of a long list moves every row each time.
  subscribed_->DeleteAllItems();
  for (const std::string& line : lines) subscribed_->AddItem(new GroupItem(line.c_str(), " "));
}

// The cast holds because FillSubscribed is the one place that adds rows here, and it adds only
// GroupItem.
std::vector<std::string> GroupControl::SubscribedLines() const {
  std::vector<std::string> lines;
  lines.reserve(subscribed_->CountItems());
  for (int32_t i = 0; i < subscribed_->CountItems(); ++i) {
    lines.emplace_back(static_cast<GroupItem*>(subscribed_->ItemAt(i))->Text());
  }
  return lines;
}

void GroupControl::MessageReceived(BMessage* message) {
  switch (message->what) {
    case kMatq:
      if (GSavesubd()) Quit();
      break;
    case kMcan:
      Quit();
      break;
    case kMfng:
      GSearch(0);
      break;
    case kMfnx:
      GSearch(1);
      break;
    case kMsgn:
      GSelect();
      break;
    case kMuns:
      GDselect();
      break;
    case kMrfl:
      RefreshList();
      break;
    case kMrfd:
      ListRefreshed();
      break;
    default:
      BWindow::MessageReceived(message);
      break;
  }
}

void GroupControl::GSearch(int next) {
  // Find lower-cases its query itself; doing it here as well makes the field show the text in that
  // form.
  std::string query = LowerAscii(find_->Text());
  find_->SetText(query.c_str());
  size_t start = 0;
  if (next != 0) {
    // Must be read before DeselectAll below. With row 4 selected, Next starts at row 5; with
    // nothing selected it starts at row 0, as Find does.
    int32_t selected = all_->CurrentSelection();
    if (selected >= 0) start = static_cast<size_t>(selected) + 1;
  }
  all_->DeselectAll();
  int32_t found = search_->Find(query, start);
  // The selection is already cleared here, so pressing Next once more after the last match starts
  // again from the top.
  if (found < 0) return;
  all_->Select(found);
  all_->ScrollToSelection();
}

void GroupControl::GSelect() {
  std::vector<std::string> chosen;
  for (int32_t row : SelectedRows(all_)) chosen.push_back(allLines_[row]);
  FillSubscribed(WithSubscribed(SubscribedLines(), chosen));
  all_->DeselectAll();
  // Adding groups at the top shifts the rest down: after one new group, the old row 0 is row 1, so
  // a kept row number would name another group.
  subscribed_->DeselectAll();
}

void GroupControl::GDselect() {
  std::vector<int32_t> rows = SelectedRows(subscribed_);
  // Without a selection the list would come out the same, so the rebuild is skipped.
  if (rows.empty()) return;
  FillSubscribed(WithoutRows(SubscribedLines(), rows));
}

void GroupControl::SetButtonsEnabled(bool enabled) {
  for (BButton* b : buttons_) b->SetEnabled(enabled);
}

bool GroupControl::GSavesubd() {
  SetButtonsEnabled(false);
  const bool saved = ApplySubscriptions(session_, SubscribedLines());
  SetButtonsEnabled(true);
  return saved;
}

bool GroupControl::RefreshList() {
  if (session_.view == nullptr) return false;
  {
    std::lock_guard<std::mutex> lock(refreshMutex);
    refreshAsker = BMessenger(this);
  }
  // A network job: refused ("Function locked out") while another one runs.
  if (!session_.view->StartSessionJob(kRefreshListJob)) return false;
  refresh_->SetEnabled(false);
  return true;
}

void GroupControl::ListRefreshed() {
  std::string list;
  if (ReadSessionFile(session_, kNewsGroupsFileName, kMaxListBytes, &list)) {
    FillAll(GroupListLines(list));
  }
  refresh_->SetEnabled(true);
}

void newthread2(OrvikWin* window, const JobStart&) {
  ReaderSession& session = SessionOf(window);
  session.status.Echo(kStatusInfo, "Building Groups List");
  const float x = XOrigin, y = YOrigin;
  GroupControl::Open(BRect(x - 200, y - 100, x + 200, y + 200), window);
  session.status.Echo(kStatusInfo, "Group List Control Exited");
}
