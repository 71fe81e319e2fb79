// The new groups view: the groups the last NEWGROUPS request found ("LatestGroups"), under a
// heading that tells when that request was made. It only shows them; subscribing is done in the
// groups control window.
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

class GroupNewList : public BWindow {
 public:
  explicit GroupNewList(BRect frame);
  ~GroupNewList() override;
  // Opens the view for the data directory's "LatestGroups"; no window when there is none (or
  // when it is not a plain file, which `window`'s status panel then says).
  static void Open(BRect frame, OrvikWin* window);

 private:
  void Fill(std::string_view file);

  BListView* list_ = nullptr;
};
