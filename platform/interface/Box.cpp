/*
 * A bordered, optionally labelled view that keeps its border and label and copies them into the
 * display's state on request; each setter reports the change after storing it.
 */
#include "platform/interface/Box.h"

display::BorderStyle ToDisplayBorder(border_style border) {
  switch (border) {
    case B_PLAIN_BORDER: return display::kPlainBorder;
    case B_FANCY_BORDER: return display::kFancyBorder;
    case B_NO_BORDER:
    default: return display::kNoBorder;
  }
}

BBox::BBox(BRect frame, const char* name, uint32_t resizingMode, uint32_t flags,
           border_style border)
    : BView(frame, name, resizingMode, flags), border_(border) {
  SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

void BBox::SetBorder(border_style border) {
  border_ = border;
  StateChanged();
}

void BBox::SetLabel(const char* label) {
  // A null label becomes the empty string, since a std::string cannot be assigned from null.
  label_ = label ? label : "";
  StateChanged();
}

void BBox::FillState(display::ControlState& state) const {
  state.border = ToDisplayBorder(border_);
  state.label = label_;
}
