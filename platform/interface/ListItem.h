// A row of a list view that draws itself. The list asks it to draw when the row is about to be
// shown, when it is selected or deselected, and when it is invalidated.
#pragma once

#include <memory>
#include <string>

#include "platform/display/DisplayState.h"
#include "platform/interface/Font.h"
#include "platform/interface/Rect.h"

class BView;

class BListItem {
 public:
  BListItem();
  virtual ~BListItem();

  // Draws the row into `owner` (the list view) within `frame`, in the list's coordinates.
  virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
  // Sets the row's height for the list's font.
  virtual void Update(BView* owner, const BFont* font);

  float Height() const { return height_; }
  float Width() const { return width_; }
  void SetHeight(float height) { height_ = height; }
  void SetWidth(float width) { width_ = width; }
  bool IsSelected() const { return selected_; }
  void Select() { selected_ = true; }
  void Deselect() { selected_ = false; }
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

 private:
  friend class BListView;
  float height_ = 16;
  float width_ = 0;
  bool selected_ = false;
  bool enabled_ = true;
  std::shared_ptr<const display::ListRow> drawn_;  // the row's last drawing
  bool stale_ = true;                              // drawn_ no longer shows the item
};

// A row that shows one string.
class BStringItem : public BListItem {
 public:
  explicit BStringItem(const char* text);

  void DrawItem(BView* owner, BRect frame, bool complete = false) override;
  void Update(BView* owner, const BFont* font) override;
  void SetText(const char* text) { text_ = text ? text : ""; }
  const char* Text() const { return text_.c_str(); }

 private:
  std::string text_;
  float baselineOffset_ = 12;
};
