/*
 * Packs a row's three texts into one heap block at construction and draws them from there, so the
 * pointers stay valid as long as the item.
 */
#include "kill/KillItem.h"

#include <cstring>

#include "platform/interface/View.h"

// The 3 extra bytes are the terminating NULs: "ann@x", "    --" and "  Kill" take 5 + 6 + 6 + 3 =
// 20.
KillItem::KillItem(std::string_view offender, std::string_view days, std::string_view type)
    : block_(new char[offender.size() + days.size() + type.size() + 3]) {
  char* at = block_.get();
  auto copy = [&at](std::string_view text) {
    const char* start = at;
    std::memcpy(at, text.data(), text.size());
    at += text.size();
    *at++ = '\0';
    return start;
  };
  offender_ = copy(offender);
  days_ = copy(days);
  type_ = copy(type);
}

void KillItem::DrawItem(BView* owner, BRect frame, bool complete) {
  const bool selected = IsSelected();
  if (selected) {
    owner->SetHighColor(255, 140, 140);
    owner->FillRect(frame);
  } else if (complete) {
    owner->SetHighColor(255, 255, 255);
    owner->FillRect(frame);
  }
  // The blanks that open the days and type texts keep the three apart.
  owner->MovePenTo(frame.left + 9, frame.bottom - 2);
  auto ink = [&](uint8_t red) {
    if (selected) {
      owner->SetHighColor(255, 255, 255);
    } else {
      owner->SetHighColor(red, 0, 0);
    }
  };
  ink(160);
  // DrawString leaves the pen at the end of the text, so the next one continues there.
  owner->DrawString(offender_);
  ink(255);
  owner->DrawString(days_);
  ink(160);
  owner->DrawString(type_);
}
