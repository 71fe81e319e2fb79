// A row of a group list: the group's text in blue and a one-character marker after it in red
// (in the main window "*" for a group without posting, "m" for a moderated one).
#pragma once

#include "platform/interface/ListItem.h"

class GroupItem : public BListItem {
 public:
  // Copies both strings.
  GroupItem(const char* text, const char* marker);
  ~GroupItem() override;
  GroupItem(const GroupItem&) = delete;
  GroupItem& operator=(const GroupItem&) = delete;

  void DrawItem(BView* owner, BRect frame, bool complete = false) override;
  // The group text, as a string item's Text.
  const char* Text() const { return text_; }
  const char* Marker() const { return marker_; }

 private:
  char* text_;
  char* marker_;
};
