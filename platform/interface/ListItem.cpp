/*
 * Measures and draws list rows. Update works out height and baseline from the font, and DrawItem
 * relies on that baseline, so Update has to run first, and again after a font change.
 */
#include "platform/interface/ListItem.h"

#include <cmath>

#include "platform/interface/View.h"

BListItem::BListItem() = default;
BListItem::~BListItem() = default;

void BListItem::Update(BView*, const BFont* font) {
  font_height fh;
  font->GetHeight(&fh);
  // At size 12 this is 9.6 + 2.4 + 1.2 = 13.2, rounded up to 14, plus 2, so 16.
  height_ = std::ceil(fh.ascent + fh.descent + fh.leading) + 2;
}

BStringItem::BStringItem(const char* text) : text_(text ? text : "") {}

void BStringItem::Update(BView* owner, const BFont* font) {
  BListItem::Update(owner, font);
  font_height fh;
  font->GetHeight(&fh);
  baselineOffset_ = std::ceil(fh.ascent) + 1;
  SetWidth(font->StringWidth(text_));
}

void BStringItem::DrawItem(BView* owner, BRect frame, bool) {
  rgb_color low = owner->LowColor();
  if (IsSelected()) {
    owner->SetHighColor(180, 180, 180);
    owner->FillRect(frame);
  } else {
    owner->SetHighColor(low);
    owner->FillRect(frame);
  }
  owner->SetHighColor(0, 0, 0);
  owner->MovePenTo(frame.left + 4, frame.top + baselineOffset_);
  owner->DrawString(text_.c_str());
}
