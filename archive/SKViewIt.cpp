#include "archive/SKViewIt.h"

#include <algorithm>
#include <string>

#include "app/Globals.h"
#include "archive/ArchiveIndex.h"
#include "archive/ArchivedArticle.h"
#include "platform/app/AppDefs.h"
#include "platform/interface/Button.h"
#include "platform/interface/Font.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
#include "binaries/BinaryDecode.h"
#include "reader/MimeText.h"
#include "session/MainView.h"
#include "session/ReaderSession.h"
#include "tools/BeRot13.h"

namespace {

constexpr uint32_t kMuud = FourCharCode("Muud");  // UUDecode
constexpr uint32_t kMr13 = FourCharCode("Mr13");  // ROT13

constexpr float kWidth = 590;
constexpr float kHeight = 410;
constexpr float kScrollBar = 14;
constexpr float kLabelWidth = 48;

// Articles shorter than this are no article at all.
constexpr size_t kArticleMinBytes = 10;

BTextControl* AddField(BView* parent, BRect frame, const char* name, const char* label,
                       uint32_t follow = B_FOLLOW_LEFT | B_FOLLOW_TOP) {
  BTextControl* field = new BTextControl(frame, name, label, "", nullptr, follow);
  field->SetDivider(kLabelWidth);
  field->SetEnabled(false);
  parent->AddChild(field);
  return field;
}

}  // namespace

SKViewIt::SKViewIt(OrvikWin* window)
    : BWindow(BRect(25, 60, 25 + kWidth, 60 + kHeight), kArchiveViewerTitle, B_MODAL_WINDOW,
              B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS),
      session_(SessionOf(window)) {
  XOrigin = Bounds().Width() / 2;
  YOrigin = Bounds().Height() / 2;

  // Never below the first size; the fields of the right column widen, the body grows, and the
  // buttons keep to the bottom corners.
  KeepAtLeastPresentSize();
  constexpr uint32_t kWiden = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP;
  constexpr uint32_t kBottomLeft = B_FOLLOW_LEFT | B_FOLLOW_BOTTOM;
  BView* view = new BView(Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
  view->SetViewColor(200, 200, 200);
  AddChild(view);

  const float middle = kWidth / 2;
  date_ = AddField(view, BRect(8, 8, middle - 4, 28), "Sentdate", "Date");
  author_ = AddField(view, BRect(middle + 4, 8, kWidth - 8, 28), "Name", "Author", kWiden);
  group_ = AddField(view, BRect(8, 34, middle - 4, 54), "Group", "Group");
  subject_ = AddField(view, BRect(middle + 4, 34, kWidth - 8, 54), "Subject", "Subject", kWiden);

  const BRect bodyFrame(8, 62, kWidth - 8 - kScrollBar, kHeight - 42 - kScrollBar);
  BFont fixed(be_fixed_font);
  const rgb_color black = {0, 0, 0, 255};
  body_ = new BTextView(bodyFrame, "Body", BRect(2, 2, bodyFrame.Width() - 2, 0), &fixed, &black,
                        B_FOLLOW_ALL, B_WILL_DRAW | B_NAVIGABLE);
  body_->SetStylable(true);
  body_->MakeEditable(false);
  view->AddChild(new BScrollView("scroll_body", body_, B_FOLLOW_ALL, 0, true, true));

  const float top = kHeight - 34, bottom = kHeight - 10;
  decode_ = new BButton(BRect(10, top, 100, bottom), "BButton", "UUDecode", new BMessage(kMuud),
                        kBottomLeft);
  view->AddChild(decode_);
  view->AddChild(new BButton(BRect(110, top, 200, bottom), "KButton", "ROT13", new BMessage(kMr13),
                             kBottomLeft));
  view->AddChild(new BButton(BRect(kWidth - 100, top, kWidth - 10, bottom), "QButton", "Close",
                             new BMessage(B_QUIT_REQUESTED), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM));

  Load(session_.view->ShownArchive(), std::max(session_.view->SelectedThreadRow(), 0));
}

void SKViewIt::Load(int which, int row) {
  const ArchiveStore& store = session_.Archive(which);
  std::string index, name, text;
  if (!store.ReadIndex(&index) || !ArchiveFileNameAt(index, static_cast<size_t>(row), &name)) {
    return;
  }
  // Only a plain file of the archive directory: an index line naming "../Killfile" or a link
  // planted there shows nothing.
  if (!store.ReadArticle(name, &text)) return;
  articlePath_ = store.PathOf(name);
  if (text.size() < kArticleMinBytes) return;

  ArchivedArticle article = SplitArchivedArticle(text, which == kSentArchive);
  date_->SetText(DecodeHeaderText(article.date).c_str());
  author_->SetText(DecodeHeaderText(article.author).c_str());
  group_->SetText(DecodeHeaderText(article.group).c_str());
  subject_->SetText(DecodeHeaderText(article.subject).c_str());
  const std::string body = BodyForDisplay(article.headerText, article.body);
  body_->SetText(body.data(), static_cast<int32_t>(body.size()));
}

void SKViewIt::MessageReceived(BMessage* message) {
  switch (message->what) {
    case kMuud:
      if (!articlePath_.empty()) DecodeBinaryFile(session_, articlePath_.c_str());
      decode_->SetEnabled(false);
      break;
    case kMr13:
      (new BeRot13())->Show();
      break;
    default:
      BWindow::MessageReceived(message);
      break;
  }
}
