#include "reader/OrvikRead.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "app/CommandCodes.h"
#include "app/Globals.h"
#include "app/StatusLines.h"
#include "archive/ArchiveFolder.h"
#include "archive/ArchiveIndex.h"
#include "archive/MainWindowArchive.h"
#include "binaries/BinaryDecode.h"
#include "compose/BeNewMail.h"
#include "compose/BeNewPost.h"
#include "groups/SubscribedGroups.h"
#include "index/MarkCommands.h"
#include "kill/BKillControl.h"
#include "nntp/ServerSession.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Button.h"
#include "platform/interface/Font.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
#include "reader/ArticleFetch.h"
#include "reader/ArticleView.h"
#include "reader/MimeText.h"
#include "reader/ReadingOrder.h"
#include "session/MainView.h"
#include "session/ReaderSession.h"
#include "session/WindowPlaces.h"
#include "tools/BeRot13.h"

namespace {

constexpr uint32_t kMnxt = FourCharCode("Mnxt");  // Next
constexpr uint32_t kMprv = FourCharCode("Mprv");  // Prev
constexpr uint32_t kMkee = FourCharCode("Mkee");  // Keep
constexpr uint32_t kMfur = FourCharCode("Mfur");  // Follow-up
constexpr uint32_t kMail = FourCharCode("Mail");  // Email
constexpr uint32_t kMuud = FourCharCode("Muud");  // UUDecode
// Sent to itself while the headers of the group read on to are fetched.
constexpr uint32_t kWaitForGroupFetch = FourCharCode("Mwgf");
// How often the wait looks whether the fetch has ended.
constexpr bigtime_t kGroupFetchPoll = 20000;

constexpr float kWidth = 590;
constexpr float kHeight = 410;
constexpr float kScrollBar = 14;

constexpr rgb_color kHeaderColour = {20, 20, 150, 255};
constexpr rgb_color kBodyColour = {0, 0, 0, 255};

// What the fetch shows while it runs: the record in the fields, the stage in the views, and
// the conversation on the session's echo as every command of the session's shows it.
class ReaderReport : public ArticleReport {
 public:
  ReaderReport(ServerSession& server, BTextControl* subject, BTextControl* author,
               BTextView* header, BTextView* body)
      : server_(server), subject_(subject), author_(author), header_(header), body_(body) {}

  void Record(const std::string& subject, const std::string& author) override {
    subject_->SetText(DecodeHeaderText(subject).c_str());
    author_->SetText(DecodeHeaderText(author).c_str());
  }
  void Sent(const char* command) override { server_.EchoSent(command); }
  void Answered(int code) override { server_.EchoStatus(code); }
  void ConnectionLost() override { server_.ConnectionLost(); }
  void Fetching(bool body) override {
    if (body) {
      body_->SetText("Fetching Message Body...");
    } else {
      header_->SetText("Fetching Message Header...");
    }
  }
  void NotStored(const std::string& reason) override {
    server_.Inform(NotWrittenText(kCurrentArticleName, reason));
  }

 private:
  ServerSession& server_;
  BTextControl* subject_;
  BTextControl* author_;
  BTextView* header_;
  BTextView* body_;
};

// A read-only text view in a scroll view that follows `follow`; the view fills its scroll view.
BTextView* AddTextView(BView* parent, BRect frame, const char* name, const char* scrollName,
                       const BFont& font, const rgb_color& colour, uint32_t follow) {
  BTextView* view = new BTextView(frame, name, BRect(2, 2, frame.Width() - 2, 0), &font, &colour,
                                  B_FOLLOW_ALL, B_WILL_DRAW | B_NAVIGABLE);
  view->SetStylable(true);
  view->MakeEditable(false);
  parent->AddChild(new BScrollView(scrollName, view, follow, 0, false, true));
  return view;
}

}  // namespace

OrvikRead::OrvikRead(OrvikWin* window)
    : BWindow(BRect(25, 60, 25 + kWidth, 60 + kHeight), "Orvik-Reader", B_MODAL_WINDOW,
              B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS),
      window_(window),
      session_(SessionOf(window)),
      group_(session_.current.Name()),
      groupFile_(session_.current.FileName()) {
  // The article list as the main window last built it (its thread, under its lock).
  posEnd_ = std::max(0, std::min<int32_t>(PosEnd, static_cast<int32_t>(PosIndex.size()) - 1));
  rows_.assign(PosIndex.begin(), PosIndex.begin() + posEnd_ + 1);
  if (session_.view != nullptr) {
    ArticleIndex = std::clamp<int32_t>(session_.view->SelectedThreadRow(), 0, posEnd_);
  }

  // The first size is the smallest; a larger window gives the body the room, the header and the
  // subject the width, and the buttons keep to the bottom.
  KeepAtLeastPresentSize();
  BView* view = new BView(Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
  view->SetViewColor(200, 200, 200);
  AddChild(view);

  const BFont plain(be_plain_font);
  BFont fixed(be_fixed_font);
  fixed.SetSize(12);
  header_ = AddTextView(view, BRect(6, 6, kWidth - 8 - kScrollBar, 118), "Header", "scroll_header",
                        plain, kHeaderColour, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
  authorField_ = new BTextControl(BRect(6, 128, 230, 146), "Name", "Author", "", nullptr);
  authorField_->SetDivider(35);
  authorField_->SetEnabled(false);
  view->AddChild(authorField_);
  subjectField_ = new BTextControl(BRect(236, 128, kWidth - 8, 146), "Subject", "Subject", "",
                                   nullptr, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
  subjectField_->SetDivider(40);
  subjectField_->SetEnabled(false);
  view->AddChild(subjectField_);
  body_ = AddTextView(view, BRect(6, 156, kWidth - 8 - kScrollBar, 366), "Body", "scroll_body",
                      fixed, kBodyColour, B_FOLLOW_ALL);

  struct ButtonSpec {
    const char* label;
    const char* name;
    uint32_t what;
    BButton** into;
  };
  BButton* rot13 = nullptr;
  BButton* close = nullptr;
  const ButtonSpec buttons[] = {
      {"Next", "NButton", kMnxt, &next_},
      {"Prev", "PButton", kMprv, &prev_},
      {"Keep", "KButton", kMkee, &keep_},
      {"ROT13", "KButton", kMr13, &rot13},
      {"Follow-up", "FButton", kMfur, &followUp_},
      {"Email", "MButton", kMail, &email_},
      {"UUDecode", "BButton", kMuud, &decode_},
      {"Kill-File", "XButton", kMplk, &kill_},
      {"Close", "QButton", B_QUIT_REQUESTED, &close},
  };
  const float step = (kWidth - 6) / 9;
  float left = 6;
  for (const ButtonSpec& b : buttons) {
    *b.into = new BButton(BRect(left, kHeight - 34, left + step - 4, kHeight - 10), b.name, b.label,
                          new BMessage(b.what), B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
    view->AddChild(*b.into);
    left += step;
  }
  KeepWindowPlace(session_, this, "Orvik-Reader");

  ReadMessage();
  // The body takes the keys first, so that the arrows move in it; the reader's own keys are
  // taken before any view sees them.
  body_->MakeFocus();
}

void OrvikRead::SetArticleShown(bool shown) {
  articleShown_ = shown;
  keep_->SetEnabled(shown);
  decode_->SetEnabled(shown);
  followUp_->SetEnabled(shown);
  email_->SetEnabled(shown);
  // Depends on SenderAddress as it is at this moment, so ReadMessage clears or sets the address
  // before it calls this.
  kill_->SetEnabled(shown && !SenderAddress.empty());
}

int OrvikRead::ReadMessage() {
  if (ArticleIndex == 0) prev_->SetEnabled(false);
  if (ArticleIndex == posEnd_) next_->SetEnabled(false);
  // Until this row's article is whole, the file and the address are nobody's.
  SenderAddress.clear();
  SetArticleShown(false);
  if (ArticleIndex < 0 || ArticleIndex > posEnd_) return 0;

  ReaderReport report(session_.server, subjectField_, authorField_, header_, body_);
  ArticleText text;
  ArticleResult result = ArticleFetch(session_.Server(), session_.groupFiles, report)
                             .Fetch(group_, groupFile_, rows_[ArticleIndex], &text);
  subject_ = text.subject;
  author_ = text.author;
  if (text.marked && !order_) readSinceListed_.push_back(rows_[ArticleIndex]);
  if (result == ArticleResult::kNoGroupFile) return 0;
  if (result != ArticleResult::kShown) {
    if (const char* failure = ArticleFailureText(result)) {
      header_->SetText(failure);
      body_->SetText(failure);
    }
    return 1;
  }
  ShowHeader(text.headerText);
  ShowBody(BodyForDisplayFrom(text.headerText, std::move(text.bodyText)));
  pages_.Reset(body_);
  SenderAddress = text.senderAddress;
  SetArticleShown(true);
  return 0;
}

void OrvikRead::ShowHeader(const std::string& headerText) {
  headerText_ = headerText;
  ShowHeaderLines();
}

void OrvikRead::ShowHeaderLines() {
  ShowHeaderText(header_, allHeaders_ ? headerText_ : GlanceHeaders(headerText_));
}

void OrvikRead::ShowBody(const std::string& bodyText) { ShowBodyText(body_, bodyText); }

bool OrvikRead::KeepMessage() {
  if (!articleShown_) return false;
  // Never through a link at "kept": the article stays where it is and the status panel says why.
  ArchiveFolder kept(session_.data.Root(), kKeptArchive, true);
  std::string name;
  if (!kept.MoveIn(session_.data.Path(kCurrentArticleName), "qxKept-", &name, nullptr)) {
    if (!kept.IsOpen()) session_.status.Echo(kStatusInfo, kept.Refusal());
    return false;
  }
  if (session_.view != nullptr)
    FileInArchive(session_, kKeptArchive, subject_.c_str(), author_.c_str(), name.c_str());
  return true;
}

void OrvikRead::MessageReceived(BMessage* message) {
  switch (message->what) {
    case kMnxt:
      StepInThread(1);
      break;

    case kMprv:
      StepInThread(-1);
      break;

    case kWaitForGroupFetch:
      // The fetch runs on a worker; the reader keeps answering meanwhile.
      if (session_.jobs.JobsRunning()) {
        snooze(kGroupFetchPoll);
        PostMessage(kWaitForGroupFetch);
      } else {
        OpenGroupStart();
      }
      break;

    case kMkee:
      KeepMessage();
      keep_->SetEnabled(false);
      decode_->SetEnabled(false);
      break;

    case kMuud:
      // Whatever the decoder found, this article's file has been looked at.
      if (articleShown_ && session_.view != nullptr) {
        DecodeBinaryFile(session_, session_.data.Path(kCurrentArticleName).c_str());
      }
      decode_->SetEnabled(false);
      break;

    case kMr13:
      (new BeRot13())->Show();
      break;

    case kMfur:
      // The composition window hides this one until the follow-up is posted or abandoned.
      if (articleShown_) (new BeNewPost(this, window_, false))->Show();
      break;

    case kMail:
      if (articleShown_) (new BeNewMail(window_, true))->Show();
      break;

    case kMplk:
      // The address belongs to the article shown; without one there is no offender to offer.
      if (articleShown_ && !SenderAddress.empty()) {
        (new BKillControl(SenderAddress.c_str(), window_))->Show();
      }
      break;

    default:
      BWindow::MessageReceived(message);
      break;
  }
}

bool OrvikRead::KeyBeforeFocus(const char* bytes, int32_t numBytes) {
  if (numBytes != 1) return false;
  switch (bytes[0]) {
    case B_SPACE:
      if (!pages_.Down(body_)) OpenUnread(true);
      return true;
    case B_PAGE_DOWN:
      pages_.Down(body_);
      return true;
    case B_BACKSPACE:
    case B_PAGE_UP:
      pages_.Up(body_);
      return true;
    case 'n':
      OpenUnread(true);
      return true;
    case 'p':
      OpenUnread(false);
      return true;
    case 'N':
    case 'P':
      if (!LockedOut()) StepInThread(bytes[0] == 'N' ? 1 : -1);
      return true;
    case 'k':
      MarkThreadReadAndGoOn();
      return true;
    case 'h':
      allHeaders_ = !allHeaders_;
      ShowHeaderLines();
      return true;
    case B_RETURN:
    case B_ESCAPE:
      PostMessage(B_QUIT_REQUESTED);
      return true;
    default:
      return false;
  }
}

bool OrvikRead::LockedOut() {
  if (!session_.jobs.LockedOut()) return false;
  session_.status.Echo(kStatusInfo, "Function locked out");
  return true;
}

void OrvikRead::StepInThread(int32_t step) {
  const int32_t to = ArticleIndex + step;
  if (to < 0 || to > posEnd_ || rows_.empty()) return;
  ArticleIndex = to;
  prev_->SetEnabled(ArticleIndex > 0);
  next_->SetEnabled(ArticleIndex < posEnd_);
  ReadMessage();
  if (order_) {
    if (std::optional<ReadingSpot> spot = SpotShown()) order_->MarkRead(*spot);
  }
  if (session_.view != nullptr) {
    session_.view->ShowReadingPosition(rows_[ArticleIndex], MainView::kNoReadingRecord,
                                       MainView::kNoReadingRecord);
  }
}

GroupReadingOrder* OrvikRead::Order() {
  if (order_) return &*order_;
  if (!session_.groupFiles.Read(groupFile_, &orderFile_)) return nullptr;
  const bool unreadOnly = session_.view != nullptr && session_.view->ListsUnreadOnly();
  order_.emplace(orderFile_.Area(), orderFile_.AreaSize(), unreadOnly, readSinceListed_);
  readSinceListed_.clear();
  return &*order_;
}

std::optional<ReadingSpot> OrvikRead::SpotShown() {
  GroupReadingOrder* order = Order();
  if (order == nullptr || ArticleIndex < 0 || ArticleIndex > posEnd_ || rows_.empty()) {
    return std::nullopt;
  }
  if (orderThread_) return ReadingSpot{*orderThread_, static_cast<size_t>(ArticleIndex)};
  std::optional<ReadingSpot> spot = order->SpotOf(rows_[ArticleIndex]);
  // Once the rows are the thread's own, the place is known without looking for it again.
  if (spot && order->ThreadAt(spot->thread).offsets == rows_) orderThread_ = spot->thread;
  return spot;
}

void OrvikRead::OpenSpot(ReadingSpot spot) {
  GroupReadingOrder* order = Order();
  if (order == nullptr || spot.thread >= order->Threads()) return;
  const GroupReadingOrder::Thread& thread = order->ThreadAt(spot.thread);
  if (spot.article >= thread.offsets.size()) return;
  const int32_t offset = thread.offsets[spot.article];
  if (orderThread_ != spot.thread) {
    rows_ = thread.offsets;
    posEnd_ = static_cast<int32_t>(rows_.size()) - 1;
    orderThread_ = spot.thread;
  }
  ArticleIndex = static_cast<int32_t>(spot.article);
  prev_->SetEnabled(ArticleIndex > 0);
  next_->SetEnabled(ArticleIndex < posEnd_);
  // Before the fetch marks it read, so that an unread view of the thread still lists it.
  if (session_.view != nullptr) {
    session_.view->ShowReadingPosition(offset, thread.records[spot.article],
                                       order->RowRecord(spot.thread));
  }
  ReadMessage();
  order->MarkRead(spot);
}

void OrvikRead::OpenUnread(bool forward) {
  if (LockedOut()) return;
  GroupReadingOrder* order = Order();
  if (order == nullptr) return;
  const std::optional<ReadingSpot> at = SpotShown();
  std::optional<ReadingSpot> to;
  if (at) {
    to = forward ? order->NextUnread(*at) : order->PreviousUnread(*at);
  } else if (forward) {
    to = order->FirstUnread();
  }
  if (to) {
    OpenSpot(*to);
  } else if (forward && !GoToNextGroup()) {
    session_.status.Echo(kStatusInfo, "No more unread articles");
  }
}

void OrvikRead::MarkThreadReadAndGoOn() {
  if (LockedOut()) return;
  GroupReadingOrder* order = Order();
  const std::optional<ReadingSpot> at = SpotShown();
  if (order == nullptr || !at) return;
  const GroupReadingOrder::Thread& thread = order->ThreadAt(at->thread);
  // The thread's unread records are marked in one write of their flag bytes.
  std::vector<uint64_t> unreadOffsets;
  std::vector<size_t> unreadArticles;
  for (size_t i = 0; i < thread.unread.size(); ++i) {
    if (!thread.unread[i]) continue;
    unreadOffsets.push_back(static_cast<uint64_t>(thread.offsets[i]));
    unreadArticles.push_back(i);
  }
  if (!unreadOffsets.empty()) {
    if (!MarkRecordsRead(session_, groupFile_, unreadOffsets)) return;
    for (const size_t article : unreadArticles) order->MarkRead(ReadingSpot{at->thread, article});
    if (session_.view != nullptr) session_.view->RedrawThreadList();
  }
  OpenUnread(true);
}

bool OrvikRead::GoToNextGroup() {
  std::optional<SubscribedGroups> subscribed = SubscribedGroups::Load(session_.data.Root());
  if (!subscribed || session_.view == nullptr) return false;
  const std::vector<SubscribedEntry>& entries = subscribed->Entries();
  std::vector<GroupToRead> groups(entries.size());
  size_t current = entries.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (current == entries.size() && entries[i].groupName == group_) current = i;
    // A group whose file is not there yet has never been fetched; one without a file name, or
    // whose file cannot be read, has nothing to read and nothing to fetch into. The store keeps
    // each file's unread count, so no file is read whole here.
    groups[i].fetched = i <= current || entries[i].fileName.empty() ||
                        session_.groupFiles.Exists(entries[i].fileName);
    if (i <= current || !groups[i].fetched) continue;
    groups[i].unread = session_.groupFiles.UnreadCount(entries[i].fileName);
    groups[i].fetched = !session_.groupFiles.NeverFetched(entries[i].fileName);
  }
  const std::optional<size_t> next = NextGroupToRead(groups, current);
  if (!next) return false;
  const SubscribedEntry& entry = entries[*next];
  const std::string question =
      groups[*next].fetched ? "Go to the next group, " + entry.groupName + ", with " +
                                  std::to_string(groups[*next].unread) + " unread?"
                            : "Go to the next group, " + entry.groupName + ", not fetched yet?";
  if ((new BAlert("Next Group", question.c_str(), "No", "Yes"))->Go() != 1) return true;
  const bool fetch = !groups[*next].fetched;
  if (!session_.view->ShowGroupForReading(entry.groupName, fetch)) return true;
  group_ = entry.groupName;
  groupFile_ = entry.fileName;
  order_.reset();
  orderThread_.reset();
  if (fetch) {
    PostMessage(kWaitForGroupFetch);
  } else {
    OpenGroupStart();
  }
  return true;
}

void OrvikRead::OpenGroupStart() {
  order_.reset();
  orderThread_.reset();
  GroupReadingOrder* order = Order();
  const std::optional<ReadingSpot> first = order != nullptr ? order->FirstUnread() : std::nullopt;
  if (first) {
    OpenSpot(*first);
  } else {
    session_.status.Echo(kStatusInfo, "No more unread articles");
  }
}
