// The new groups view: the groups the last NEWGROUPS request found ("LatestGroups"), under a
// heading that tells when that request was made. Subscribe, or a double-click on a row,
// subscribes the selected groups as the groups control window's Subscribe and Apply do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/interface/Window.h"

// "New Groups on DD Month 20YY HH:MM:SS" from a stamp line "YYMMDD HHMMSS"; a stamp that is not
// twelve digits in that form with a month of 01 to 12 is shown as it stands.
std::string NewGroupsHeading(std::string_view stampLine);

// The rows of a new groups file: every line after the stamp line, the trailer included, each
// cut to 255 bytes; a last line without LF is not a row.
std::vector<std::string> NewGroupsRows(std::string_view file);

class BListView;
class OrvikWin;
struct ReaderSession;

class GroupNewList : public BWindow {
 public:
  GroupNewList(BRect frame, ReaderSession& session);
  ~GroupNewList() override;
  // Opens the view for the data directory's "LatestGroups"; no window when there is none (or
  // when it is not a plain file, which `window`'s status panel then says).
  static void Open(BRect frame, OrvikWin* window);

  void MessageReceived(BMessage* message) override;

  // Subscribes the selected rows that are group lines (not the trailer); false when none is
  // selected or the subscriptions were not saved.
  bool SubscribeSelected();

 private:
  void Fill(std::string_view file);

  ReaderSession& session_;
  BListView* list_ = nullptr;
};
