// The kill control window ("Config"): the kill records of the Killfile with the days each has
// left and its kill type, the expressions of the Filterfile, and the fields and buttons that add
// and remove them. The reader opens it with the sender's address as the offender.
#pragma once

#include <string>

#include "platform/interface/Window.h"

class BListView;
class BTextControl;
class LocalClock;
class OrvikWin;
struct ReaderSession;

inline constexpr char kKillControlTitle[] = "Config";

class BKillControl : public BWindow {
 public:
  // `offender` (null for none) is shown in the "Offender" field when it has 2 or more
  // characters; `window` gives the date the days are counted from.
  BKillControl(const char* offender, OrvikWin* window);
  ~BKillControl() override;

  void MessageReceived(BMessage* message) override;

  // Fills both lists from the Killfile and the Filterfile.
  void MakeKillScreen();
  // The four edits of the two files, each with its list; each reads the window's own controls.
  void AddKillfile();
  void AddFilterfile();
  void RemKillfile();
  void RemFilterfile();

 private:
  // The session's clock, and today as YYMMDD by it.
  const LocalClock& Clock() const;
  long Today() const;

  ReaderSession& session_;
  std::string preset_;
  bool oneMonth_ = true;    // "1 Month", else "Forever"
  bool dontIndex_ = false;  // "Don't Index", else "Mark As Read"
  BTextControl* offender_ = nullptr;
  BTextControl* expression_ = nullptr;
  BListView* kills_ = nullptr;
  BListView* filters_ = nullptr;
};
