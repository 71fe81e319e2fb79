/*
 * Shows the groups of the last NEWGROUPS answer in a window and subscribes the selected ones. Open
 * reads the file, and Fill makes the heading from its first line and list rows from the others.
 * The Subscribe button and a double-click send the same message, which MessageReceived passes to
 * SubscribeSelected, and that hands the chosen group lines to SubscribeGroups. Fill has to run
 * before any such message, since it creates the list.
 */
#include "groups/GroupNewList.h"

#include <cstdio>

#include "groups/GroupControlModel.h"
#include "groups/GroupItem.h"
#include "groups/GroupList.h"
#include "groups/SubscriptionChange.h"
#include "platform/app/AppDefs.h"
#include "platform/interface/Button.h"
#include "platform/interface/ListView.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/StringView.h"
#include "platform/storage/AtomicFile.h"
#include "session/ReaderSession.h"

namespace {

constexpr uint32_t kMsgn = FourCharCode("Msgn");  // Subscribe, or a double-click on a row

constexpr size_t kMaxRowBytes = 255;
// A new groups file is one NEWGROUPS answer; a bound keeps a runaway file from taking the memory.
constexpr size_t kMaxFileBytes = size_t{64} << 20;

// Empty text passes as digits, so the caller has to check the length itself.
bool IsDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string NewGroupsHeading(std::string_view stampLine) {
  static constexpr const char* kMonths[] = {"January", "February", "March",     "April",
                                            "May",     "June",     "July",      "August",
                                            "September", "October", "November", "December"};
  std::string_view stamp = stampLine.substr(0, stampLine.find('\n'));
  // The length is tested first, which keeps the indexing and both substr calls within the stamp.
  const bool wellFormed = stamp.size() == 13 && stamp[6] == ' ' && IsDigits(stamp.substr(0, 6)) &&
                          IsDigits(stamp.substr(7, 6));
  // In "260307 090500" the digits 0 and 3 give month 3, so kMonths[2], "March", is used. A
  // malformed stamp gives 0 and so takes the same way out as a month like 13. The other fields are
  // copied as digits and not checked for range.
  const int month = wellFormed ? (stamp[2] - '0') * 10 + (stamp[3] - '0') : 0;
  if (month < 1 || month > 12) return "New Groups on " + std::string(stamp);
  std::string heading = "New Groups on ";
  heading.append(stamp.substr(4, 2)).append(" ").append(kMonths[month - 1]).append(" 20");
  heading.append(stamp.substr(0, 2)).append(" ");
  heading.append(stamp.substr(7, 2)).append(":").append(stamp.substr(9, 2)).append(":");
  heading.append(stamp.substr(11, 2));
  return heading;
}

std::vector<std::string> NewGroupsRows(std::string_view file) {
  std::vector<std::string> rows;
  size_t at = file.find('\n');
  if (at == std::string_view::npos) return rows;
  for (++at; at < file.size();) {
    size_t lf = file.find('\n', at);
    if (lf == std::string_view::npos) break;
    // The next row starts after the LF, not after the cut, so the rest of a long line is dropped
    // and does not become a row of its own.
    rows.emplace_back(file.substr(at, std::min(lf - at, kMaxRowBytes)));
    at = lf + 1;
  }
  return rows;
}

GroupNewList::GroupNewList(BRect frame, ReaderSession& session)
    : BWindow(frame, "NewGroups", B_TITLED_WINDOW, B_NOT_ZOOMABLE), session_(session) {}

// The list does not own its rows; the window's views go with the window.
GroupNewList::~GroupNewList() {
  // list_ is still null when the window was made but not filled.
  if (list_ != nullptr) list_->DeleteAllItems();
}

void GroupNewList::Open(BRect frame, OrvikWin* window) {
  ReaderSession& session = SessionOf(window);
  std::string file;
  if (!ReadSessionFile(session, kLatestGroupsFileName, kMaxFileBytes, &file)) return;
  // Fill comes before Show, so that the list exists before the window begins to handle messages.
  GroupNewList* view = new GroupNewList(frame, session);
  view->Fill(file);
  view->Show();
}

void GroupNewList::Fill(std::string_view file) {
  BView* view = new BView(Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
  view->SetViewColor(190, 190, 190);
  AddChild(view);
  const float width = Bounds().Width(), height = Bounds().Height();
  view->AddChild(new BStringView(BRect(10, 6, width - 10, 22), "New Group View",
                                 NewGroupsHeading(file).c_str()));
  list_ = new BListView(BRect(10, 28, width - 24, height - 44), "All Groups",
                        B_MULTIPLE_SELECTION_LIST, B_FOLLOW_ALL);
  // The whole line stays in the item's text, status included, because SubscribeSelected reads it
  // back from there as a group line. The marker is left blank.
  for (const std::string& row : NewGroupsRows(file)) list_->AddItem(new GroupItem(row.c_str(), " "));
  list_->SetInvocationMessage(new BMessage(kMsgn));
  view->AddChild(new BScrollView("scroll_allgroups", list_, B_FOLLOW_ALL, 0, false, true));
  view->AddChild(new BButton(BRect(width - 90, height - 34, width - 10, height - 10), "QButton",
                             "Close", new BMessage(B_QUIT_REQUESTED)));
  view->AddChild(new BButton(BRect(10, height - 34, 100, height - 10), "SButton", "Subscribe",
                             new BMessage(kMsgn)));
}

void GroupNewList::MessageReceived(BMessage* message) {
  if (message->what == kMsgn) {
    SubscribeSelected();
    return;
  }
  BWindow::MessageReceived(message);
}

bool GroupNewList::SubscribeSelected() {
  std::vector<std::string> chosen;
  // CurrentSelection gives the row number of the i-th selected row, and a negative one after the
  // last.
  for (int32_t i = 0, row; (row = list_->CurrentSelection(i)) >= 0; ++i) {
    const std::string line = static_cast<GroupItem*>(list_->ItemAt(row))->Text();
    // The trailer is a row like the others and can be selected; this test keeps it out.
    if (IsGroupListLine(line)) chosen.push_back(line);
  }
  if (chosen.empty()) return false;
  const bool saved = SubscribeGroups(session_, chosen);
  // After a failed save the selection stays, so Subscribe can be pressed again for the same rows.
  if (saved) list_->DeselectAll();
  return saved;
}
