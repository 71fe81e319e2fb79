/*
 * Supplies the system fonts and colours, and estimates text sizes from the font's family and size
 * without asking the display.
 */
#include "platform/interface/Font.h"

#include "platform/interface/GraphicsDefs.h"

namespace {
const BFont kPlainFont(FontFamily::kPlain, 10);
const BFont kBoldFont(FontFamily::kBold, 10);
const BFont kFixedFont(FontFamily::kFixed, 12);
}  // namespace

const BFont* be_plain_font = &kPlainFont;
const BFont* be_bold_font = &kBoldFont;
const BFont* be_fixed_font = &kFixedFont;

float BFont::StringWidth(std::string_view text) const {
  // Ten characters at size 10 take about 55 in the plain family and 60 in the fixed one. Bytes are
  // counted, so a multi-byte UTF-8 character counts more than once.
  float perCharacter = family_ == FontFamily::kFixed ? 0.6f : 0.55f;
  return static_cast<float>(text.size()) * size_ * perCharacter;
}

void BFont::GetHeight(font_height* height) const {
  if (height == nullptr) return;
  height->ascent = size_ * 0.8f;
  height->descent = size_ * 0.2f;
  height->leading = size_ * 0.1f;
}

rgb_color ui_color(color_which which) {
  switch (which) {
    case B_MENU_BACKGROUND_COLOR:
      return make_color(219, 219, 219);
    case B_WINDOW_TAB_COLOR:
      return make_color(255, 203, 0);
    case B_PANEL_BACKGROUND_COLOR:
    // An unknown value gets the panel grey.
    default:
      return make_color(216, 216, 216);
  }
}
