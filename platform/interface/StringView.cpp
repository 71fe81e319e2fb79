/*
 * Holds a text and its alignment and reports them to the display. Null text counts as empty, and
 * setting the text it already has returns early without announcing a change.
 */
#include "platform/interface/StringView.h"

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32_t resizingMode,
                         uint32_t flags)
    : BView(frame, name, resizingMode, flags), text_(text ? text : "") {}

void BStringView::SetText(const char* text) {
  std::string newText = text ? text : "";
  if (newText == text_) return;
  text_ = std::move(newText);
  StateChanged();
}

void BStringView::SetAlignment(alignment flag) {
  alignment_ = flag;
  StateChanged();
}

void BStringView::FillState(display::ControlState& state) const {
  state.text = text_;
  state.value = static_cast<int32_t>(alignment_);
}
