// The archive viewer: one article of the sent or kept archive, read-only, with its Date, Author,
// Group and Subject and its body, and the buttons UUDecode (once), ROT13 and Close. It opens on
// the selected row of the main window's archive list and needs no connection.
#pragma once

#include <string>

#include "platform/interface/Window.h"

class BButton;
class BTextControl;
class BTextView;
class OrvikWin;
struct ReaderSession;

inline constexpr char kArchiveViewerTitle[] = "Orvik-Reader";

class SKViewIt : public BWindow {
 public:
  // Builds the window and loads the article of the thread list's selected row (the first when
  // none is selected) from the archive ViewMode names. Call on the main window's thread, with
  // the window locked; the caller shows it.
  explicit SKViewIt(OrvikWin* window);

  void MessageReceived(BMessage* message) override;

  // The shown article's file; empty when nothing could be loaded.
  const std::string& ArticlePath() const { return articlePath_; }

 private:
  void Load(int which, int row);

  ReaderSession& session_;
  std::string articlePath_;
  BTextControl* date_;
  BTextControl* author_;
  BTextControl* group_;
  BTextControl* subject_;
  BTextView* body_;
  BButton* decode_;
};
