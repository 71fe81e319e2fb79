/*
 * Runs the window for a news article, new or a follow-up to the stored one, from filling its
 * fields to filing the posted copy. Post checks for empty fields and calls PostNewArticle, which
 * composes the text, writes it to the NewArticle file and only then sends it. A binary takes a
 * longer path through messages: the button opens a file panel, the chosen file is encoded into a
 * file of its own, and the window then posts itself the ordinary post command. BinaryAttached
 * carries the choice along that path. For a follow-up the reader window is hidden meanwhile and
 * shown again when this one closes.
 */
#include "compose/BeNewPost.h"

#include <sys/stat.h>
#include <unistd.h>

#include "app/CommandCodes.h"
#include "app/Globals.h"
#include "app/StatusLines.h"
#include "archive/ArchiveIndex.h"
#include "archive/MainWindowArchive.h"
#include "compose/ArticlePost.h"
#include "compose/BeNewMail.h"
#include "compose/EditSig.h"
#include "compose/MessageID.h"
#include "compose/ModalWait.h"
#include "compose/NewArticle.h"
#include "compose/Signature.h"
#include "compose/UUEncode.h"
#include "nntp/ResponseText.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Button.h"
#include "platform/interface/CheckBox.h"
#include "platform/interface/FilePanel.h"
#include "platform/interface/Font.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
#include "platform/storage/AtomicFile.h"
#include "reader/ArticleFetch.h"
#include "reader/OrvikRead.h"
#include "session/ReaderSession.h"
#include "spell/BeSpellcheck.h"
#include "tools/BeRot13.h"

namespace {

constexpr uint32_t kMxna = FourCharCode("Mxna");  // X-No-Archive
constexpr uint32_t kMasd = FourCharCode("Masd");  // Add Signature
constexpr uint32_t kMged = FourCharCode("Mged");  // Switch to Group(s) Editable
constexpr uint32_t kMsig = FourCharCode("Msig");  // Edit Sig.
constexpr uint32_t kMchk = FourCharCode("Mchk");  // Spell Check
constexpr uint32_t kMpst = FourCharCode("Mpst");  // Post this article now!
constexpr uint32_t kMpbf = FourCharCode("Mpbf");  // Post a Binary now!
constexpr uint32_t kMqqq = FourCharCode("Mqqq");  // Close, Don't Send.
constexpr uint32_t kMofm = FourCharCode("Mofm");  // open the file panel

constexpr size_t kMaxStoredArticle = size_t{64} << 20;
// Bounds both what can be typed into the groups field and what a follow-up copies into it from the
// article.
constexpr size_t kMaxNewsgroups = 511;

bool Empty(const BTextControl* field) { return field->Text()[0] == '\0'; }

// lstat does not follow links, so a link whose target is gone still counts as an entry.
bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace

// A new post drops the reader at once, so ShowReader has nothing to do for it. Later code takes a
// null reader_ to mean that no reader window has to be shown again.
BeNewPost::BeNewPost(OrvikRead* reader, OrvikWin* window, bool isNewPost)
    : BWindow(BRect(25, 60, 615, 470), "Orvk-Poster", B_MODAL_WINDOW, B_ASYNCHRONOUS_CONTROLS),
      IsNewPost(isNewPost),
      window_(window),
      session_(SessionOf(window)),
      reader_(isNewPost ? nullptr : reader) {
  const SettingsRecord settings = session_.settings.Get();
  // Never below the first size; the subject and groups fields widen, the body grows, and the
  // row of buttons keeps to the bottom.
  KeepAtLeastPresentSize();
  constexpr uint32_t kWiden = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP;
  BView* view = new BView(Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
  view->SetViewColor(200, 200, 200);
  AddChild(view);

  from_ = new BTextControl(BRect(5, 5, 290, 25), "You", "From", settings.FromLine.c_str(), nullptr);
  from_->SetDivider(35);
  from_->SetEnabled(false);
  view->AddChild(from_);
  subject_ = new BTextControl(BRect(295, 5, 585, 25), "Subject", "Subject", "", nullptr, kWiden);
  subject_->SetDivider(40);
  view->AddChild(subject_);
  groups_ = new BTextControl(BRect(5, 30, 585, 50), "where", "Groups", "", nullptr, kWiden);
  groups_->SetDivider(35);
  groups_->SetMaxBytes(static_cast<int32_t>(kMaxNewsgroups));
  // Off until "Switch to Group(s) Editable" is ticked.
  groups_->SetEnabled(false);
  view->AddChild(groups_);
  view->AddChild(new BCheckBox(BRect(5, 55, 250, 73), "XNO", "X-No-Archive, (Suggests no archiving)",
                               new BMessage(kMxna)));
  view->AddChild(new BCheckBox(BRect(255, 55, 370, 73), "EG", "Add Signature", new BMessage(kMasd)));
  groupsCheck_ = new BCheckBox(BRect(375, 55, 585, 73), "EG", "Switch to Group(s) Editable",
                               new BMessage(kMged));
  view->AddChild(groupsCheck_);
  const rgb_color black = {0, 0, 0, 255};
  body_ = new BTextView(BRect(5, 78, 571, 370), "Body", BRect(2, 2, 560, 0), be_fixed_font, &black,
                        B_FOLLOW_ALL, B_WILL_DRAW | B_NAVIGABLE);
  body_->SetStylable(true);
  view->AddChild(new BScrollView("BodyScroll", body_, B_FOLLOW_ALL, 0, false, true));

  // `keep` names the member that receives the button, for the two that are switched on and off
  // later; the others need no pointer.
  struct ButtonSpec {
    const char* label;
    const char* name;
    uint32_t what;
    BButton** keep;
  } buttons[] = {
      {"Edit Sig.", "NButton", kMsig, nullptr},
      {"ROT13", "KButton", kMr13, nullptr},
      {"Spell Check", "PButton", kMchk, nullptr},
      {"Post this article now!", "FButton", kMpst, &post_},
      {"Post a Binary now!", "BButton", kMpbf, &postBinary_},
      {"Close, Don't Send.", "QButton", kMqqq, nullptr},
  };
  // Matched to the buttons by position, so a button added or moved above needs the same change
  // here. Each starts 2 after the end of the one before: the first runs from 5 to 75, the second
  // starts at 77.
  const float widths[] = {70, 60, 80, 140, 120, 110};
  float x = 5;
  for (size_t i = 0; i < std::size(buttons); ++i) {
    BButton* button =
        new BButton(BRect(x, 378, x + widths[i], 402), buttons[i].name, buttons[i].label,
                    new BMessage(buttons[i].what), B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
    view->AddChild(button);
    if (buttons[i].keep != nullptr) *buttons[i].keep = button;
    x += widths[i] + 2;
  }

  if (IsNewPost) {
    const std::string group = session_.current.Name();
    if (group.empty()) {
      // The window is still being built, so it cannot be closed directly; the request waits in its
      // queue until it handles messages.
      PostMessage(B_QUIT_REQUESTED);
    } else {
      groups_->SetText(group.c_str());
    }
    return;
  }
  // A follow-up keeps the subject derived from the article it answers.
  subject_->SetEnabled(false);
  std::string article;
  if (ReadDataFile(session_.data.Path(kCurrentArticleName), kMaxStoredArticle, &article) !=
      DataFileRead::kRead) {
    reader_ = nullptr;  // the reader stays as it is
    PostMessage(B_QUIT_REQUESTED);
    return;
  }
  FillFollowUp(article);
}

// Defined here, where BFilePanel is a complete type, as destroying panel_ requires.
BeNewPost::~BeNewPost() = default;

// Fills the window from the article being answered, or hands over to the e-mail window and closes.
// The reader is hidden last, so on the e-mail path it was never hidden and clearing reader_ is
// enough to leave it alone. The parsed values stay in reply_, because PostNewArticle needs them
// for the references.
void BeNewPost::FillFollowUp(const std::string& article) {
  reply_ = ReadReplyValues(article);
  if (reply_.followupTo == "poster") {
    // The author asked for answers by e-mail.
    (new BeNewMail(window_, true))->Show();
    reader_ = nullptr;
    PostMessage(B_QUIT_REQUESTED);
    return;
  }
  // SetText replaces the whole body, so the attribution must come before the quoted text is
  // inserted at the end.
  body_->SetText(Attribution(reply_.date, reply_.from, false).c_str());
  const std::string quoted = QuoteForNews(StoredBody(article));
  body_->Insert(body_->TextLength(), quoted.c_str(), static_cast<int32_t>(quoted.size()));
  // The groups the author named for answers go before those the article was posted to.
  const std::string& groups = reply_.followupTo.empty() ? reply_.newsgroups : reply_.followupTo;
  groups_->SetText(groups.substr(0, kMaxNewsgroups).c_str());
  subject_->SetText(ReplySubject(reply_.subject).c_str());
  if (reader_ != nullptr) reader_->Hide();
}

void BeNewPost::ShowReader() {
  if (reader_ == nullptr) return;
  // Shown by its own thread: this window never takes the reader's lock while it holds its own,
  // since the reader made this window while holding its lock.
  OrvikRead* reader = reader_;
  // The task takes a copy of the pointer, because reader_ is cleared before the task may have run.
  // With reader_ null, a second call does nothing.
  reader->PostTask([reader] { reader->Show(); });
  reader_ = nullptr;
}

void BeNewPost::EnablePostButtons(bool enabled) {
  post_->SetEnabled(enabled);
  postBinary_->SetEnabled(enabled);
}

void BeNewPost::Tell(const char* title, const std::string& text) {
  BAlert* alert = new BAlert(title, text.c_str(), "Done");
  alert->Go();
}

// Does nothing when no wait window is open, so Post can call it for plain articles too. The
// pointer is dropped at once, because the window closes in its own time after the request and must
// not be touched again.
void BeNewPost::CloseWait() {
  if (wait_ == nullptr) return;
  wait_->PostMessage(B_QUIT_REQUESTED);
  wait_ = nullptr;
}

// Runs for the post button and, after a file was encoded, for the binary path. Each return that
// leaves the window open turns the buttons on again; success leaves them off and closes the
// window.
void BeNewPost::Post() {
  EnablePostButtons(false);
  if (Empty(subject_) || Empty(groups_)) {
    (Empty(subject_) ? subject_ : groups_)->MakeFocus(true);
    EnablePostButtons(true);
    BinaryAttached = false;
    return;
  }
  // An attached binary is content enough, so an empty body stops only an article without one.
  if (body_->TextLength() == 0 && !BinaryAttached) {
    body_->MakeFocus(true);
    EnablePostButtons(true);
    return;
  }
  const bool posted = PostNewArticle();
  CloseWait();
  // The binary path hid the window for the file panel; after a refused article the user needs it
  // back to try again.
  if (IsHidden()) Show();
  if (!posted) {
    EnablePostButtons(true);
    return;
  }
  ShowReader();
  PostMessage(B_QUIT_REQUESTED);
}

// Everything that can be refused locally is checked before the article is written, and the article
// is written before it is sent. A failure while sending therefore leaves a complete copy in
// NewArticle. True means the server answered 240; trouble with filing the copy afterwards does not
// change that.
bool BeNewPost::PostNewArticle() {
  // One reading of the clock serves both the date (in UTC) and the message ID (in local time), so
  // the two describe the same moment.
  const PostingTime now = SystemPostingClock().Now();
  const SettingsRecord settings = session_.settings.Get();
  ArticleFields f;
  f.from = from_->WholeText();
  f.subject = subject_->WholeText();
  f.newsgroups = groups_->WholeText();
  f.organization = settings.Organization;
  const struct {
    const char* field;
    const std::string* value;
  } values[] = {{"From line", &f.from},
                {"Subject", &f.subject},
                {"Groups", &f.newsgroups},
                {"Organization", &f.organization}};
  // Stops at the first value that cannot stand in a header, and the alert names the field as the
  // table does.
  for (const auto& v : values) {
    if (const std::string refusal = HeaderValueRefusal(v.field, *v.value); !refusal.empty()) {
      Tell("Posting", refusal);
      return false;
    }
  }
  if (TooManyGroups(f.newsgroups)) {
    BAlert* alert = new BAlert("CrossPosting", "Sorry, this article is crossposted to too many groups.",
                               "Cancel Post");
    alert->Go();
    return false;
  }
  const std::string path = session_.data.Path(kNewArticleName);
  // ownNewArticle_ tells a file left by this window's last attempt from an older unsent article.
  // After a 441, for instance, the corrected article replaces the refused one without a question,
  // while a file from before is given up only if the user agrees.
  if (Exists(path) && !ownNewArticle_) {
    BAlert* ask = new BAlert("Unsent article",
                             "An article that was not sent is still waiting to be resent. "
                             "Replace it with this one?",
                             "Keep it, Don't Post.", "Replace it.");
    // Go() gives the index of the button pressed: 0 keeps the waiting article, 1 replaces it.
    if (ask->Go() != 1) return false;
  }

  SignatureBlock signature;
  if (AddSignature) signature = LoadSignatureBlock(session_.data.Path(kSigfileName));
  std::string binary;
  const std::string binaryPath = session_.data.Path(kBinaryFileName);
  // The encoding is read back from the file UUCode wrote, so the article carries, and its line
  // count covers, what is really there.
  if (BinaryAttached &&
      ReadDataFile(binaryPath, size_t{64} << 20, &binary) != DataFileRead::kRead) {
    Tell("Posting", "Sorry, the encoded file could not be read back; nothing was sent.");
    return false;
  }
  // Taken by length, so a NUL in the text does not cut it short before FormatNewArticle sees it.
  const std::string bodyText(body_->Text(), static_cast<size_t>(body_->TextLength()));
  f.date = FormatArticleDate(now.utc);
  // The binary's lines as its encoding has them, counted from what goes out.
  f.lines = ArticleLineCount(bodyText, signature.lines,
                             BinaryAttached ? AppendedLineCount(binary) : 0);
  f.messageID = MakeMessageID(now.local, settings.FromLine, settings.NewsServer);
  // A follow-up's references are made from those of the answered article and that article's own
  // message ID; a new post has none.
  if (!IsNewPost) f.references = FollowUpReferences(reply_.references, reply_.messageID);
  f.noArchive = NoArchive;
  // The encoded binary goes last, after the signature.
  f.body = bodyText + signature.text + binary;
  std::string refusal;
  const std::string article = FormatNewArticle(f, &refusal);
  if (!refusal.empty()) {
    Tell("Posting", refusal + "\nNothing was sent.");
    return false;
  }
  std::string err;
  // Mode 0600 lets only the owner read the unsent article.
  if (!WriteFileAtomically(path, article, 0600, &err)) {
    Tell("Posting", "Sorry, the article could not be written: " + err);
    return false;
  }
  // Set only once the file holds this window's article. After a failed write, whatever is in
  // NewArticle is still not ours, and the next attempt asks again.
  ownNewArticle_ = true;

  const PostOutcome outcome = PostArticle(session_.Server(), article);
  // LastResponse and the status panel change only for an answer to the article itself; a refused
  // POST or a broken connection is told by the alert below.
  if (outcome.stage == PostOutcome::Stage::kAnswered) {
    LastResponse = outcome.code;
    char general[256];
    session_.status.Echo(kStatusReply, ResponseText(outcome.code, general, sizeof general));
  }
  if (!outcome.Posted()) {
    Tell("Posting", PostFailureText(outcome) + "\nThe article is kept in NewArticle.");
    return false;
  }
  // The file is about to be moved or removed, so a NewArticle found after this belongs to someone
  // else.
  ownNewArticle_ = false;
  // Reached only after a 240. A failed attempt keeps the encoded file and the flag, so pressing
  // the post button again still sends the binary.
  if (BinaryAttached) {
    unlink(binaryPath.c_str());
    BinaryAttached = false;
  }
  std::string name, filing;
  // With SaveSent off no move is tried and `filing` stays empty, so the file is removed without a
  // message. The archive's index entry is made only after the move, which supplies the name.
  if (settings.SaveSent && MoveToSentArchive(session_.data.Root(), path, &name, &filing)) {
    FileInArchive(session_, kSentArchive, f.subject.c_str(), f.from.c_str(), name.c_str());
  } else {
    // The server has the article: a copy that cannot be filed must not be offered for resending.
    if (!filing.empty()) session_.status.Echo(kStatusInfo, filing);
    unlink(path.c_str());
  }
  return true;
}

// Encodes chosen_ into the binary file that PostNewArticle reads. The old encoding is removed
// first, so a failure at a later step cannot leave one behind. On false an alert has been shown,
// and the caller has to clear BinaryAttached.
bool BeNewPost::UUCode() {
  BinaryLines = 0;
  const std::string binaryPath = session_.data.Path(kBinaryFileName);
  unlink(binaryPath.c_str());  // never post a stale encoding
  struct stat info;
  // stat follows links, so a link to a regular file is accepted while a folder or device is not.
  // An empty path, left when the panel's message held no file, fails here as well.
  if (stat(chosen_.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    Tell("Binary", "Sorry, the file could not be read; nothing was posted.");
    return false;
  }
  // Checked by size before reading, so a file that is too large is not loaded.
  if (!FitsBinaryPosting(info.st_size)) {
    Tell("Binary", "Sorry, the file is too large to post (less than 379200 bytes fit).");
    return false;
  }
  std::string bytes;
  // A byte count other than the one stat gave means the file changed in between or was read only
  // in part; a piece of it must not be posted.
  if (!ReadFileLimited(chosen_.path, static_cast<size_t>(info.st_size), &bytes) ||
      static_cast<int64_t>(bytes.size()) != info.st_size) {
    Tell("Binary", "Sorry, the file could not be read; nothing was posted.");
    return false;
  }
  std::string err;
  const std::string encoding = UUEncode(chosen_.Name(), bytes);
  if (!WriteFileAtomically(binaryPath, encoding, 0600, &err)) {
    Tell("Binary", "Sorry, the encoded file could not be written: " + err);
    return false;
  }
  BinaryLines = AppendedLineCount(encoding);
  return true;
}

// The binary path runs kMpbf, kMofm, B_REFS_RECEIVED and kMpst, each step started by a new
// message. Wherever it ends without posting, BinaryAttached must be cleared and the buttons turned
// on, or the next plain article would try to carry a binary.
void BeNewPost::MessageReceived(BMessage* message) {
  switch (message->what) {
    case kMpst:
      Post();
      break;
    case kMqqq:
      // Comes before the quit request, so a hidden reader is handed back before this window goes.
      ShowReader();
      PostMessage(B_QUIT_REQUESTED);
      break;
    case kMxna:
      NoArchive = !NoArchive;
      break;
    case kMasd:
      AddSignature = !AddSignature;
      break;
    case kMged:
      groupsEditable_ = !groupsEditable_;
      groups_->SetEnabled(groupsEditable_);
      break;
    case kMsig:
      (new EditSig())->Show();
      break;
    case kMr13:
      (new BeRot13())->Show();
      break;
    case kMchk:
      BeSpellcheck::Open(this, body_);
      break;
    case kMpbf:
      BinaryAttached = true;
      EnablePostButtons(false);
      // Subject and groups are checked before the file panel opens, so the user is not sent
      // through it for an article that Post would turn back. An empty body is allowed here.
      if (Empty(subject_) || Empty(groups_)) {
        (Empty(subject_) ? subject_ : groups_)->MakeFocus(true);
        EnablePostButtons(true);
        BinaryAttached = false;
        break;
      }
      PostMessage(kMofm);
      break;
    case kMofm: {
      Hide();
      BMessenger self(this);
      panel_ = std::make_unique<BFilePanel>(B_OPEN_PANEL, &self, nullptr, B_PANEL_FILE_NODE, false);
      panel_->SetTitle("Orvik: Attach file.");
      // Marks that an answer from the panel is still due; the first message that brings one, a
      // file or a cancel, clears it.
      awaitingFile_ = true;
      panel_->Show();
      break;
    }
    case B_REFS_RECEIVED: {
      // A file that arrives while no panel is waiting is ignored.
      if (!awaitingFile_) break;
      awaitingFile_ = false;
      panel_.reset();
      if (message->FindRef("refs", &chosen_) != B_OK) chosen_ = entry_ref();
      // Stays up while the file is encoded and the article is sent; Post closes it through
      // CloseWait, and the branch for a failed encoding closes it here.
      wait_ = new ModalWait();
      wait_->Show();
      if (UUCode()) {
        PostMessage(kMpst);
      } else {
        BinaryAttached = false;
        CloseWait();
        // Post will not run after a failed encoding, so the window hidden for the panel has to be
        // brought back here.
        Show();
        EnablePostButtons(true);
      }
      break;
    }
    case B_CANCEL:
      // Also sent when the panel closes after a file was chosen; then it was handled already.
      panel_.reset();
      if (!awaitingFile_) break;
      awaitingFile_ = false;
      BinaryAttached = false;
      Show();
      EnablePostButtons(true);
      break;
    default:
      BWindow::MessageReceived(message);
      break;
  }
}
