// A row of a group list: the group's text in blue and a one-character marker after it in red
// (in the main window "*" for a group without posting, "m" for a moderated one). It answers
// Text like a string item, so code that reads a list's rows as string items reads its text.
#pragma once

#include "platform/interface/ListItem.h"

class GroupItem : public BStringItem {
 public:
  // Copies both strings.
  GroupItem(const char* text, const char* marker);
  ~GroupItem() override;
  GroupItem(const GroupItem&) = delete;
  GroupItem& operator=(const GroupItem&) = delete;

  void DrawItem(BView* owner, BRect frame, bool complete = false) override;
  const char* Marker() const { return marker_; }

 private:
  char* marker_;
};
