// The spell checker window ("Orvik-spellcheck"): it walks the body text of the window it was
// opened from word by word against the lexicon and stops at each word the lexicon lacks, with up
// to five suggestions, for Replace, Ignore, Add, Lookup or Quit. It closes at the end of the text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/interface/Window.h"

class BButton;
class BListView;
class BTextControl;
class BTextView;

inline constexpr char kSpellcheckTitle[] = "Orvik-spellcheck";
// Said when the lexicon is a link, a pipe or anything but a plain file (it is never read then).
inline constexpr char kLexiconNotPlainText[] =
    "Sorry, the lexicon file is not a plain file: it was left alone.";

class BeSpellcheck : public BWindow {
 public:
  // Opens a checker over `body`, the body text of `source` (whose thread calls this, holding its
  // lock): with no lexicon the "No Dictionary!" alert is shown instead, with one that cannot be
  // read the "Memory!" alert. The first check step runs once the window is shown.
  static void Open(BWindow* source, BTextView* body);
  ~BeSpellcheck() override;

  void MessageReceived(BMessage* message) override;

  // One check step: on to the next word the lexicon lacks (or, after Lookup, the suggestions for
  // the "Query" text); at the end of the text the window closes.
  void CheckIt();
  // Puts the "Suggests" text in place of the current word in the source window's text.
  void Replacer();
  // Appends the "Query" text to the lexicon and reads the lexicon again.
  void AddWord();

 private:
  BeSpellcheck(BWindow* source, BTextView* body, std::string text, std::string lexicon);
  void Common();
  void SetButtonsEnabled(bool enabled);
  // Shows the word and its suggestions.
  void ShowWord(const std::string& word, const std::vector<std::string>& suggestions);

  BWindow* source_;
  BTextView* sourceBody_;
  std::string text_;                    // the body as it was at opening; never changed
  std::string lexicon_;                 // the whole lexicon file
  size_t scan_ = 0;                     // where the next word is looked for in text_
  size_t wordStart_ = 0, wordEnd_ = 0;  // the current word in text_
  bool haveWord_ = false;
  int64_t delta_ = 0;  // what the replacements so far added to the length of the live text
  bool lookup_ = false;
  BTextControl* query_ = nullptr;
  BTextControl* suggests_ = nullptr;
  BListView* list_ = nullptr;
  BButton* buttons_[4] = {};  // Replace, Ignore, Add, Lookup
};
