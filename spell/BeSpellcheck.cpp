/*
 * Checks a copy of a window's text against a lexicon held in memory, one message at a time. Each
 * step scans the copy from where the last one stopped, shows an unknown word and then waits for a
 * button. Replacements go into the live text under the source window's lock, with a running offset
 * that relates positions in the copy to positions there. The copy itself stays unchanged, so the
 * scan is not disturbed by the edits.
 */
#include "spell/BeSpellcheck.h"

#include <unistd.h>

#include <vector>

#include "platform/app/AppDefs.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Button.h"
#include "platform/interface/ListView.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/StringView.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/FindDirectory.h"
#include "session/DataDirectory.h"
#include "spell/Lexicon.h"

namespace {

constexpr uint32_t kMcks = FourCharCode("Mcks");  // Ignore, and the first step
constexpr uint32_t kMrrq = FourCharCode("Mrrq");  // Replace
constexpr uint32_t kMalx = FourCharCode("Malx");  // Add
constexpr uint32_t kMlup = FourCharCode("Mlup");  // Lookup
constexpr uint32_t kMwcr = FourCharCode("Mwcr");  // a suggestion chosen
constexpr uint32_t kMfqm = FourCharCode("Mfqm");  // Quit

constexpr float kWidth = 250;
constexpr float kHeight = 220;
// A word list of every English word is a few megabytes.
constexpr size_t kMaxLexiconBytes = size_t{256} << 20;
// Known words passed over in one step before the window takes its next message.
constexpr int kKnownWordsPerStep = 64;

// The lexicon of the data directory, which is the same for every session.
std::string LexiconPath() { return DataDirectory(OrvikDataDirectory()).Path(kLexiconFileName); }

void Alert(const char* title, const char* text) {
  BAlert* alert = new BAlert(title, text, "Done");
  alert->SetShortcut(0, B_ESCAPE);
  alert->Go();
}

}  // namespace

// The lexicon is read before a window is made, so a failed read ends with an alert and no checker.
void BeSpellcheck::Open(BWindow* source, BTextView* body) {
  const std::string path = LexiconPath();
  std::string lexicon;
  switch (ReadDataFile(path, kMaxLexiconBytes, &lexicon)) {
    case DataFileRead::kRead:
      break;
    case DataFileRead::kMissing:
      Alert("No Dictionary!", "Sorry, the lexicon file was not found.");
      return;
    case DataFileRead::kNotPlain:
      Alert("No Dictionary!", kLexiconNotPlainText);
      return;
    case DataFileRead::kFailed:
      Alert("Memory!", "Sorry, There was insufficant free memory to run spell checking.");
      return;
  }
  // Copied while the caller holds the source window's lock; the checker later scans this copy
  // without needing that lock.
  std::string text(body->Text(), body->TextLength());
  (new BeSpellcheck(source, body, std::move(text), std::move(lexicon)))->Show();
}

// The two strings are moved in and belong to the checker. The source window and its body are only
// pointed to, and are not deleted here.
BeSpellcheck::BeSpellcheck(BWindow* source, BTextView* body, std::string text, std::string lexicon)
    : BWindow(BRect(120, 120, 120 + kWidth, 120 + kHeight), kSpellcheckTitle, B_MODAL_WINDOW,
              B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
      source_(source),
      sourceBody_(body),
      text_(std::move(text)),
      lexicon_(std::move(lexicon)) {
  Common();
}

// Builds the views and queues the first check. The fields, the list and the buttons must exist
// before a step runs, because CheckIt uses them all.
void BeSpellcheck::Common() {
  BView* view = new BView(Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
  view->SetViewColor(200, 200, 200);
  AddChild(view);
  BStringView* heading = new BStringView(BRect(10, 4, 200, 20), "S", "Spell Checker.");
  heading->SetHighColor(20, 20, 150);
  view->AddChild(heading);
  query_ = new BTextControl(BRect(10, 24, kWidth - 10, 42), "QWord", "Query", "", nullptr);
  query_->SetDivider(50);
  query_->SetHighColor(160, 0, 0);
  query_->SetMaxBytes(static_cast<int32_t>(kSpellWordMax));
  view->AddChild(query_);
  suggests_ = new BTextControl(BRect(10, 48, kWidth - 10, 66), "RWord", "Suggests", "", nullptr);
  suggests_->SetDivider(50);
  suggests_->SetEnabled(false);
  view->AddChild(suggests_);
  BStringView* orCaption = new BStringView(BRect(10, 80, 40, 96), "Or", "Or");
  orCaption->SetHighColor(20, 20, 150);
  view->AddChild(orCaption);
  list_ = new BListView(BRect(50, 74, kWidth - 24, 160), "Body");
  list_->SetHighColor(20, 20, 150);
  list_->SetSelectionMessage(new BMessage(kMwcr));
  view->AddChild(new BScrollView("scroll_body", list_, B_FOLLOW_NONE, 0, true, true));

  // Five buttons share the width less a margin: (250 - 10) / 5 gives a step of 48. The first runs
  // from 5 to 49 and the second from 53 to 97, leaving a gap of 4.
  const float top = kHeight - 32, bottom = kHeight - 10, step = (kWidth - 10) / 5;
  const struct {
    const char* name;
    const char* label;
    uint32_t what;
  } buttons[] = {{"RButton", "Replace", kMrrq},
                 {"IButton", "Ignore", kMcks},
                 {"AButton", "Add", kMalx},
                 {"SButton", "Lookup", kMlup},
                 {"QButton", "Quit", kMfqm}};
  for (int i = 0; i < 5; ++i) {
    BButton* button = new BButton(BRect(5 + i * step, top, 5 + (i + 1) * step - 4, bottom),
                                  buttons[i].name, buttons[i].label, new BMessage(buttons[i].what));
    view->AddChild(button);
    // Quit, the fifth, is not kept here, so SetButtonsEnabled never turns it off.
    if (i < 4) buttons_[i] = button;
  }
  PostMessage(kMcks);
}

// The list does not own its rows; the window's views go with the window.
BeSpellcheck::~BeSpellcheck() {
  if (list_ != nullptr) list_->DeleteAllItems();
}

void BeSpellcheck::MessageReceived(BMessage* message) {
  switch (message->what) {
    case kMcks:
      CheckIt();
      break;
    case kMrrq:
      // The replacement uses the current word's position, so it must come before CheckIt moves on
      // to another word.
      Replacer();
      CheckIt();
      break;
    case kMalx:
      AddWord();
      break;
    case kMlup:
      // Makes the next CheckIt look up the query text instead of scanning; `scan_` and the current
      // word stay as they are.
      lookup_ = true;
      CheckIt();
      break;
    case kMwcr: {
      const int32_t row = list_->CurrentSelection();
      // The cast holds because ShowWord fills the list with BStringItem rows only. A negative row
      // means that nothing is selected.
      if (row >= 0) suggests_->SetText(static_cast<BStringItem*>(list_->ItemAt(row))->Text());
      break;
    }
    case kMfqm:
      // The loop ends here: no step queued behind this message runs after it.
      Quit();
      break;
    default:
      BWindow::MessageReceived(message);
      break;
  }
}

void BeSpellcheck::SetButtonsEnabled(bool enabled) {
  for (BButton* button : buttons_) button->SetEnabled(enabled);
}

// The first suggestion goes into the field that Replacer reads. With no suggestions the field is
// empty, and Replace then changes nothing and goes on to the next word.
void BeSpellcheck::ShowWord(const std::string& word, const std::vector<std::string>& suggestions) {
  list_->DeleteAllItems();
  for (const std::string& suggestion : suggestions) {
    list_->AddItem(new BStringItem(suggestion.c_str()));
  }
  query_->SetText(word.c_str());
  suggests_->SetText(suggestions.empty() ? "" : suggestions[0].c_str());
}

// Serves a pending lookup first, otherwise scans on through the text. A step ends at an unknown
// word, at the end of the text or after 64 words, and `scan_` carries the position over to the
// next step.
void BeSpellcheck::CheckIt() {
  SetButtonsEnabled(false);
  if (lookup_) {
    lookup_ = false;
    const std::string word = query_->Text();
    // Only the display changes: a Replace after a lookup still acts on the word last found in the
    // text, with the suggestion now shown.
    if (!word.empty()) ShowWord(word, CheckWord(lexicon_, word, true).suggestions);
    SetButtonsEnabled(true);
    return;
  }
  for (int known = 0; known < kKnownWordsPerStep; ++known) {
    std::optional<TextWord> found = NextWord(text_, &scan_);
    if (!found) {
      Quit();  // the whole text is checked
      return;
    }
    // Words over the length limit are passed over unchecked, but still count towards the 64 of
    // this step.
    if (found->end - found->start > kSpellWordMax) continue;
    const std::string word = text_.substr(found->start, found->end - found->start);
    WordCheck check = CheckWord(lexicon_, word, false);
    if (check.known) continue;
    // Kept as offsets into `text_`; Replacer uses them to fetch the word again and to find it in
    // the live text.
    wordStart_ = found->start;
    wordEnd_ = found->end;
    haveWord_ = true;
    ShowWord(word, check.suggestions);
    SetButtonsEnabled(true);
    return;
  }
  // A long run of known words: go on with the next message, so the window keeps answering.
  SetButtonsEnabled(true);
  // Goes behind the messages already waiting, so a Quit pressed meanwhile is handled first.
  PostMessage(kMcks);
}

// Positions in the copy are shifted by `delta_` to find the word in the live text. After a
// three-byte word has been replaced by a five-byte one, `delta_` is 2, and a word at 10 in the
// copy is looked for at 12.
void BeSpellcheck::Replacer() {
  const std::string replacement = suggests_->Text();
  if (replacement.empty() || !haveWord_) return;
  const std::string word = text_.substr(wordStart_, wordEnd_ - wordStart_);
  const int64_t start = static_cast<int64_t>(wordStart_) + delta_;
  // The body belongs to another window, so it is compared and edited under that window's lock;
  // without the lock nothing is changed.
  if (!source_->Lock()) return;
  // Only the word itself is replaced: if the text has moved under it, nothing is.
  const int64_t length = sourceBody_->TextLength();
  // The range is tested before the bytes are compared, so the view never reaches outside the live
  // text. `start` is signed because shorter replacements make `delta_` negative.
  if (start >= 0 && start + static_cast<int64_t>(word.size()) <= length &&
      std::string_view(sourceBody_->Text() + start, word.size()) == word) {
    const int32_t at = static_cast<int32_t>(start);
    sourceBody_->Delete(at, at + static_cast<int32_t>(word.size()));
    sourceBody_->Insert(at, replacement.data(), static_cast<int32_t>(replacement.size()));
    // Counted only when the text was really changed; a refused replacement must not shift the
    // words after it.
    delta_ += static_cast<int64_t>(replacement.size()) - static_cast<int64_t>(word.size());
  }
  source_->Unlock();
  // A word is replaced at most once: another Replace does nothing until CheckIt has found a new
  // word.
  haveWord_ = false;
}

// Takes the query text as it stands, including what the user typed over it. The check does not
// move on, so the same word stays shown until another button is pressed.
void BeSpellcheck::AddWord() {
  const std::string path = LexiconPath();
  std::string err;
  // A refusal without an error text passes silently; the lexicon is read again in either case.
  if (!AddToLexicon(path, query_->Text(), &err) && !err.empty()) {
    Alert("Lexicon", ("Sorry, the word could not be added to the lexicon: " + err).c_str());
  }
  std::string lexicon;
  if (ReadDataFile(path, kMaxLexiconBytes, &lexicon) != DataFileRead::kRead) {
    Alert("Memory!", "Sorry, There was insufficant free memory to load new dictionary!");
    Quit();
    return;
  }
  // Swapped in only after a complete read; the following check steps use it, while words already
  // passed are not checked again.
  lexicon_ = std::move(lexicon);
}
