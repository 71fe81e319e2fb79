// The main window's widgets: the menu bar, the column labels, the subscribed-groups list on the
// left, the thread list on the right and the row of buttons at the bottom. Frames are in window
// coordinates; everything below the menu bar lies on the grey background view, which fills the
// window from its top left corner, so its coordinates are the window's.
//
// The window can be made larger than its first size: the lists grow with it (the thread list
// shows more rows, not bigger ones), the column labels keep their places above the columns the
// rows draw (the subject column takes the width the list gains, the count and author columns
// move right with the edge: threads/ThreadRowDrawing.h), and the buttons keep to the bottom
// (Kept, Sent and the check box at the left, the other four at the right).
#include "app/CommandCodes.h"
#include "app/OrvikWin.h"
#include "platform/interface/Box.h"
#include "platform/interface/Button.h"
#include "platform/interface/CheckBox.h"
#include "platform/interface/ListView.h"
#include "platform/interface/Menu.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/StringView.h"
#include "threads/ThreadRowDrawing.h"

namespace {

constexpr char STR_SUBSCRIBED_GROUPS[] = "Subscribed Groups";
constexpr char STR_SUBJECT[] = "Subject";
constexpr char STR_COUNT[] = "Count";
constexpr char STR_AUTHOR[] = "Author";
constexpr char STR_VIEW_UNREAD_ONLY[] = "View Unread Only";
constexpr char STR_KEPT[] = "Kept";
constexpr char STR_SENT[] = "Sent";
constexpr char STR_NEW_ARTICLE[] = "New Article";
constexpr char STR_UPDATE_ALL[] = "Update All";
constexpr char STR_UPDATE_GROUP[] = "Update Group";
constexpr char STR_MESSAGES[] = "Messages";

constexpr rgb_color kBackgroundGrey{200, 200, 200, 255};
constexpr rgb_color kLabelGrey{110, 110, 110, 255};
constexpr rgb_color kCornerGrey{191, 191, 191, 255};

constexpr uint32_t kStayTopLeft = B_FOLLOW_LEFT | B_FOLLOW_TOP;
constexpr uint32_t kStayBottomLeft = B_FOLLOW_LEFT | B_FOLLOW_BOTTOM;
constexpr uint32_t kStayBottomRight = B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM;
constexpr uint32_t kWidenAtTop = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP;
constexpr uint32_t kStayTopRight = B_FOLLOW_RIGHT | B_FOLLOW_TOP;

BBox* AddBox(BView* parent, BRect frame, border_style border, uint32_t follow = kStayTopLeft) {
  BBox* box = new BBox(frame, nullptr, follow, B_WILL_DRAW, border);
  parent->AddChild(box);
  return box;
}

// A column label: made with the placeholder text and given its own at once.
BStringView* AddLabel(BView* parent, BRect frame, const char* name, const char* text,
                      uint32_t follow = kStayTopLeft) {
  BStringView* label = new BStringView(frame, name, QX_STATUS, follow);
  label->SetText(text);
  label->SetHighColor(kLabelGrey);
  label->SetViewColor(kBackgroundGrey);
  label->SetLowColor(kBackgroundGrey);
  parent->AddChild(label);
  return label;
}

BButton* AddButton(BView* parent, BRect frame, const char* name, const char* label,
                   uint32_t command, bool enabled, uint32_t follow) {
  BButton* button = new BButton(frame, name, label, new BMessage(command), follow);
  button->SetEnabled(enabled);
  parent->AddChild(button);
  return button;
}

// A single-selection list in a scroll view with both bars and a fancy border; the horizontal bar
// scrolls from 0 to `horizontalRange`. The list fills its scroll view as that follows `follow`.
BListView* AddList(BView* parent, BRect frame, const char* name, const char* scrollName,
                   float horizontalRange, uint32_t follow, BScrollView** scroll) {
  BListView* list = new BListView(frame, name, B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES);
  *scroll = new BScrollView(scrollName, list, follow, 0, true, true, B_FANCY_BORDER);
  (*scroll)->ScrollBar(B_HORIZONTAL)->SetRange(0, horizontalRange);
  parent->AddChild(*scroll);
  return list;
}

}  // namespace

void OrvikWin::BuildWidgets() {
  // Never smaller than the first size, which the layout below is made for.
  KeepAtLeastPresentSize();
  BView* background = new BView(Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
  background->SetViewColor(kBackgroundGrey);
  AddChild(background);

  // The menu bar lies over the background's top; it is added after it so that it stays in front.
  MenuBar = new BMenuBar(BRect(0, 0, Bounds().Width(), 0), "Full Menu Bar");
  for (BMenu* menu : {BuildFileMenu(), BuildGroupsMenu(), BuildFileConfig(), BuildKillMenu(),
                      BuildToolsMenu(), BuildHelpMenu()}) {
    if (menu != nullptr) MenuBar->AddItem(menu);
  }
  AddChild(MenuBar);

  const float t = MenuBar->Frame().bottom + 2;

  AddBox(background, BRect(4, t, 137, t + 13), B_PLAIN_BORDER);
  AddLabel(background, BRect(9, t, 131, t + 13), "label1", STR_SUBSCRIBED_GROUPS);
  AddBox(background, BRect(140, t, 392, t + 13), B_PLAIN_BORDER, kWidenAtTop);
  SubjectLabel =
      AddLabel(background, BRect(145, t, 380, t + 13), "label2", STR_SUBJECT, kWidenAtTop);
  AddBox(background, BRect(393, t, 449, t + 13), B_PLAIN_BORDER, kStayTopRight);
  CountLabel = AddLabel(background, BRect(398, t, 444, t + 13), "count", STR_COUNT, kStayTopRight);
  AddBox(background, BRect(450, t, 587, t + 13), B_PLAIN_BORDER, kStayTopRight);
  AuthorLabel =
      AddLabel(background, BRect(455, t, 584, t + 13), "label3", STR_AUTHOR, kStayTopRight);

  BScrollView* subscribedScroll = nullptr;
  SubscribedList = AddList(background, BRect(4, t + 15, 120, 367), "Subscribed Groups",
                           "Subscribed", 110, B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM,
                           &subscribedScroll);
  SubscribedList->SetSelectionMessage(new BMessage(kMgch));

  BScrollView* threadScroll = nullptr;
  ThreadList = AddList(background, BRect(141, t + 15, 141 + thread_rows::kFirstListWidth, 367),
                       "Thread View", "Threads", 190, B_FOLLOW_ALL_SIDES, &threadScroll);
  ThreadList->SetFont(&ThreadFont);
  ThreadList->SetInvocationMessage(new BMessage(kMvtn));
  ThreadScrollBar = threadScroll->ScrollBar(B_HORIZONTAL);

  // The corners left between the scroll bars of each list.
  AddBox(background, BRect(572, 367, 587, 383), B_NO_BORDER, kStayBottomRight)
      ->SetViewColor(kCornerGrey);
  AddBox(background, BRect(120, 367, 136, 383), B_NO_BORDER, kStayBottomLeft)
      ->SetViewColor(kCornerGrey);

  AddBox(background, BRect(141, 388, 256, 407), B_FANCY_BORDER, kStayBottomLeft)
      ->SetViewColor(kBackgroundGrey);
  UnreadCheck = new BCheckBox(BRect(143, 388, 255, 407), "Unread", STR_VIEW_UNREAD_ONLY,
                              new BMessage(kMvur), kStayBottomLeft);
  UnreadCheck->SetHighColor(kLabelGrey);
  UnreadCheck->SetViewColor(kBackgroundGrey);
  UnreadCheck->SetLowColor(kBackgroundGrey);
  UnreadCheck->SetValue(UnreadOnly ? B_CONTROL_ON : B_CONTROL_OFF);
  background->AddChild(UnreadCheck);

  KeptButton = AddButton(background, BRect(5, 385, 67, 409), "KpButton", STR_KEPT, kMkpt, true,
                         kStayBottomLeft);
  SentButton = AddButton(background, BRect(67, 385, 133, 409), "MaButton", STR_SENT, kMsnt, true,
                         kStayBottomLeft);
  NewArticleButton = AddButton(background, BRect(264, 385, 344, 409), "NArt_butn",
                               STR_NEW_ARTICLE, kMnew, true, kStayBottomRight);
  UpdateAllButton = AddButton(background, BRect(344, 385, 424, 409), "MaButton", STR_UPDATE_ALL,
                              kMuga, false, kStayBottomRight);
  UpdateGroupButton = AddButton(background, BRect(424, 385, 504, 409), "MgButton",
                                STR_UPDATE_GROUP, kMugg, false, kStayBottomRight);
  MessagesButton = AddButton(background, BRect(508, 385, 588, 409), "MVButton", STR_MESSAGES,
                             kMbvw, false, kStayBottomRight);
}
