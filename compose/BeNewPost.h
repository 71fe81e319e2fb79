// The composition window: a new article for the current group, or a follow-up to the article
// on display that quotes it. Posting builds the NewArticle file and sends it; the window closes
// only when the server took the article, and otherwise stays open with the text as it was.
#pragma once

#include <memory>
#include <string>

#include "compose/Reply.h"
#include "platform/interface/Window.h"
#include "platform/storage/EntryRef.h"

class BButton;
class BCheckBox;
class BFilePanel;
class BTextControl;
class BTextView;
class ModalWait;
class OrvikRead;
class OrvikWin;
struct ReaderSession;

class BeNewPost : public BWindow {
 public:
  // `reader` is the reader window of a follow-up (hidden while this window lives), null for a
  // new article; `isNewPost` tells the two apart.
  BeNewPost(OrvikRead* reader, OrvikWin* window, bool isNewPost);
  ~BeNewPost() override;

  void MessageReceived(BMessage* message) override;

  // Builds NewArticle and posts it; true when the server took it (it is then filed in the sent
  // archive or deleted). Otherwise NewArticle stays, and an alert has said why.
  bool PostNewArticle();
  // Encodes the chosen file into BBinary; false (with a message) when it could not be.
  bool UUCode();

  const bool IsNewPost;
  bool NoArchive = false;
  bool AddSignature = false;
  bool BinaryAttached = false;
  int32_t BinaryLines = 0;

 private:
  void FillFollowUp(const std::string& article);
  void EnablePostButtons(bool enabled);
  // Shows the reader window of a follow-up again (once).
  void ShowReader();
  void Post();
  void CloseWait();
  // Shows an alert with `text` in this window's thread.
  void Tell(const char* title, const std::string& text);

  // The main window, handed on to the mail window a follow-up to the poster opens.
  OrvikWin* window_;
  ReaderSession& session_;
  OrvikRead* reader_;
  ReplyValues reply_;
  bool groupsEditable_ = false;
  // NewArticle there now is this window's own earlier attempt, replaced without asking.
  bool ownNewArticle_ = false;
  bool awaitingFile_ = false;
  entry_ref chosen_;
  std::unique_ptr<BFilePanel> panel_;
  ModalWait* wait_ = nullptr;

  BTextControl* from_ = nullptr;
  BTextControl* subject_ = nullptr;
  BTextControl* groups_ = nullptr;
  BTextView* body_ = nullptr;
  BCheckBox* groupsCheck_ = nullptr;
  BButton* post_ = nullptr;
  BButton* postBinary_ = nullptr;
};
