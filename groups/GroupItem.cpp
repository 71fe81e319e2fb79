/*
 * Paints one list row as a run of strings (text, marker, then any unread count), the selection
 * replacing the colour each part would otherwise have.
 */
#include "groups/GroupItem.h"

#include <cstdio>
#include <cstring>

#include "platform/interface/View.h"

namespace {

// Null becomes an empty string, so the result is always a new[] array, which the destructor frees
// with delete[].
char* CopyOf(const char* text) {
  const char* source = text ? text : "";
  size_t size = std::strlen(source) + 1;
  char* copy = new char[size];
  std::memcpy(copy, source, size);
  return copy;
}

}  // namespace

GroupItem::GroupItem(const char* text, const char* marker)
    : BStringItem(text), marker_(CopyOf(marker)) {}

GroupItem::~GroupItem() { delete[] marker_; }

void GroupItem::DrawItem(BView* owner, BRect frame, bool complete) {
  const bool selected = IsSelected();
  if (selected) {
    owner->SetHighColor(170, 180, 240);
    owner->FillRect(frame);
  } else if (complete) {
    owner->SetHighColor(255, 255, 255);
    owner->FillRect(frame);
  }
  owner->MovePenTo(frame.left + 6, frame.bottom - 2);
  // A group with nothing left to read stands back.
  const bool allRead = unread_ == 0;
  if (selected) {
    owner->SetHighColor(255, 255, 255);
  } else if (allRead) {
    owner->SetHighColor(140, 140, 175);
  } else {
    owner->SetHighColor(0, 0, 180);
  }
  // Each DrawString leaves the pen at the end of its string, so the marker and the count follow on
  // without being measured.
  owner->DrawString(Text());
  if (!selected) owner->SetHighColor(allRead ? make_color(185, 140, 140) : make_color(180, 0, 0));
  owner->DrawString(marker_);
  if (unread_ > 0) {
    // The longest count has 19 digits, so 22 bytes with parentheses and NUL.
    char count[32];
    std::snprintf(count, sizeof count, "(%lld)", static_cast<long long>(unread_));
    if (!selected) owner->SetHighColor(0, 120, 0);
    owner->DrawString(count);
  }
}
