// A line of text that the user cannot change.
#pragma once

#include <string>

#include "platform/interface/View.h"

// FillState sends the number itself to the display, so reordering these names changes the
// alignment the display is told.
enum alignment { B_ALIGN_LEFT, B_ALIGN_RIGHT, B_ALIGN_CENTER };

class BStringView : public BView {
 public:
  BStringView(BRect frame, const char* name, const char* text,
              uint32_t resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32_t flags = B_WILL_DRAW);

  void SetText(const char* text);
  // Points into the view's own string, so a later SetText with different text can invalidate it;
  // copy it to keep it.
  const char* Text() const { return text_.c_str(); }
  void SetAlignment(alignment flag);
  alignment Alignment() const { return alignment_; }

 protected:
  display::ControlKind Kind() const override { return display::ControlKind::kStringView; }
  void FillState(display::ControlState& state) const override;

 private:
  std::string text_;
  alignment alignment_ = B_ALIGN_LEFT;
};
