// A box: a frame around other views, with an optional label.
#pragma once

#include <string>

#include "platform/interface/View.h"

enum border_style { B_PLAIN_BORDER, B_FANCY_BORDER, B_NO_BORDER };

class BBox : public BView {
 public:
  BBox(BRect frame, const char* name = nullptr, uint32_t resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
       uint32_t flags = B_WILL_DRAW | B_FRAME_EVENTS, border_style border = B_FANCY_BORDER);

  void SetBorder(border_style border);
  border_style Border() const { return border_; }
  void SetLabel(const char* label);
  const char* Label() const { return label_.c_str(); }

 protected:
  display::ControlKind Kind() const override { return display::ControlKind::kBox; }
  void FillState(display::ControlState& state) const override;

 private:
  border_style border_;
  std::string label_;
};

// How the display draws a border style.
display::BorderStyle ToDisplayBorder(border_style border);
