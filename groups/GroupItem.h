// A row of a group list: the group's text in blue and a one-character marker after it in red
// (in the main window "*" for a group without posting, "m" for a moderated one). It answers
// Text like a string item, so code that reads a list's rows as string items reads its text.
// In the main window it also shows its group's unread count: the number in green after the
// marker, and a group with nothing unread drawn in paler colours, without a number.
#pragma once

#include <cstdint>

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
  // The group's unread count; kNoCount (the default) for lists that show none.
  static constexpr int64_t kNoCount = -1;
  void SetUnreadCount(int64_t count) { unread_ = count; }
  int64_t UnreadCount() const { return unread_; }

 private:
  char* marker_;
  int64_t unread_ = kNoCount;
};
