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
#include "kill/BKillControl.h"
#include "nntp/ServerSession.h"
#include "platform/interface/Button.h"
#include "platform/interface/Font.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
#include "reader/ArticleFetch.h"
#include "reader/ArticleView.h"
#include "reader/MimeText.h"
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
}

void OrvikRead::SetArticleShown(bool shown) {
  articleShown_ = shown;
  keep_->SetEnabled(shown);
  decode_->SetEnabled(shown);
  followUp_->SetEnabled(shown);
  email_->SetEnabled(shown);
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
  SenderAddress = text.senderAddress;
  SetArticleShown(true);
  return 0;
}

void OrvikRead::ShowHeader(const std::string& headerText) { ShowHeaderText(header_, headerText); }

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
      if (ArticleIndex >= posEnd_) break;
      keep_->SetEnabled(true);
      decode_->SetEnabled(true);
      if (ArticleIndex == 0) prev_->SetEnabled(true);
      ++ArticleIndex;
      if (ArticleIndex == posEnd_) next_->SetEnabled(false);
      ReadMessage();
      break;

    case kMprv:
      if (ArticleIndex < 1) break;
      keep_->SetEnabled(true);
      decode_->SetEnabled(true);
      if (ArticleIndex == posEnd_) next_->SetEnabled(true);
      --ArticleIndex;
      if (ArticleIndex == 0) prev_->SetEnabled(false);
      ReadMessage();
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
