// A view: a rectangle of a window with a name, colours, a font and child views. Controls are
// views. A view's state lives here and is read and changed under its window's lock; the window
// turns it into a picture for the display when the lock is released.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/Handler.h"
#include "platform/display/DisplayState.h"
#include "platform/display/Input.h"
#include "platform/interface/Font.h"
#include "platform/interface/GraphicsDefs.h"
#include "platform/interface/Rect.h"

class BWindow;

// Resizing modes: how a view follows its parent when the parent is resized. Horizontally it
// keeps its distance to the parent's left side (B_FOLLOW_LEFT, also B_FOLLOW_NONE), to the right
// side (B_FOLLOW_RIGHT), to both, growing with the parent (B_FOLLOW_LEFT_RIGHT), or stays centred
// (B_FOLLOW_H_CENTER); vertically the same with top and bottom.
constexpr uint32_t B_FOLLOW_NONE = 0;
constexpr uint32_t B_FOLLOW_LEFT = 0x0001;
constexpr uint32_t B_FOLLOW_RIGHT = 0x0002;
constexpr uint32_t B_FOLLOW_LEFT_RIGHT = 0x0003;
constexpr uint32_t B_FOLLOW_H_CENTER = 0x0004;
constexpr uint32_t B_FOLLOW_TOP = 0x0010;
constexpr uint32_t B_FOLLOW_BOTTOM = 0x0020;
constexpr uint32_t B_FOLLOW_TOP_BOTTOM = 0x0030;
constexpr uint32_t B_FOLLOW_V_CENTER = 0x0040;
constexpr uint32_t B_FOLLOW_ALL = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM;
constexpr uint32_t B_FOLLOW_ALL_SIDES = B_FOLLOW_ALL;

constexpr uint32_t B_WILL_DRAW = 0x01000000;
constexpr uint32_t B_PULSE_NEEDED = 0x02000000;
constexpr uint32_t B_NAVIGABLE = 0x04000000;
constexpr uint32_t B_FRAME_EVENTS = 0x08000000;
constexpr uint32_t B_FULL_UPDATE_ON_RESIZE = 0x10000000;

constexpr uint32_t B_FONT_ALL = 0xFFFFFFFF;
constexpr uint32_t B_FONT_SIZE = 0x00000004;

class BView : public BHandler {
 public:
  BView(BRect frame, const char* name, uint32_t resizingMode, uint32_t flags);
  ~BView() override;  // deletes its children

  virtual void AttachedToWindow() {}
  virtual void DetachedFromWindow() {}
  // Records the view's own drawing; called when the view has been invalidated.
  virtual void Draw(BRect updateRect);

  void AddChild(BView* child, BView* before = nullptr);
  bool RemoveChild(BView* child);
  int32_t CountChildren() const { return static_cast<int32_t>(children_.size()); }
  BView* ChildAt(int32_t index) const;
  BView* Parent() const { return parent_; }
  BWindow* Window() const { return window_; }
  // This view or the first descendant with that name, depth first.
  BView* FindView(const char* name) const;

  BRect Frame() const { return frame_; }
  BRect Bounds() const { return BRect(0, 0, frame_.Width(), frame_.Height()); }
  void MoveTo(float x, float y);
  void MoveBy(float dx, float dy) { MoveTo(frame_.left + dx, frame_.top + dy); }
  void ResizeTo(float width, float height);
  void ResizeBy(float dw, float dh) { ResizeTo(frame_.Width() + dw, frame_.Height() + dh); }
  uint32_t ResizingMode() const { return resizingMode_; }
  void SetResizingMode(uint32_t mode) { resizingMode_ = mode; }
  // Called after the view's size has changed, its children already moved and resized.
  virtual void FrameResized(float /*width*/, float /*height*/) {}
  uint32_t Flags() const { return flags_; }

  void SetViewColor(rgb_color color);
  void SetViewColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    SetViewColor(make_color(r, g, b, a));
  }
  rgb_color ViewColor() const { return viewColor_; }
  void SetHighColor(rgb_color color);
  void SetHighColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    SetHighColor(make_color(r, g, b, a));
  }
  rgb_color HighColor() const { return highColor_; }
  void SetLowColor(rgb_color color);
  void SetLowColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    SetLowColor(make_color(r, g, b, a));
  }
  rgb_color LowColor() const { return lowColor_; }
  virtual void SetFont(const BFont* font, uint32_t mask = B_FONT_ALL);
  void GetFont(BFont* font) const;
  void SetFontSize(float size);
  float StringWidth(const char* text) const;

  // Drawing: recorded as draw commands, replayed by the display.
  void MovePenTo(BPoint point) { pen_ = point; }
  void MovePenTo(float x, float y) { pen_ = BPoint(x, y); }
  void MovePenBy(float dx, float dy) { pen_ = BPoint(pen_.x + dx, pen_.y + dy); }
  BPoint PenLocation() const { return pen_; }
  void DrawString(const char* text);
  void DrawString(const char* text, BPoint where);
  void FillRect(BRect rect);
  void StrokeRect(BRect rect);
  void StrokeLine(BPoint from, BPoint to);
  void StrokeLine(BPoint to) { StrokeLine(pen_, to); }
  // Gives what is drawn (a list row) a tooltip: the text shown when the pointer rests on it.
  void DrawToolTip(const char* text);
  // Asks for the view to be drawn again.
  void Invalidate();

  void Hide();
  void Show();
  bool IsHidden() const { return hidden_; }

  virtual void MakeFocus(bool focused = true);
  bool IsFocus() const;
  // A key typed while this view has the focus, or passed on by a child: `bytes` holds the
  // character's UTF-8 bytes or one of the key bytes of InterfaceDefs.h (B_UP_ARROW...). A view
  // that does nothing with a key passes it on to its parent.
  virtual void KeyDown(const char* bytes, int32_t numBytes);

  // Toolkit internals: the view's number for the display, its picture, and input from the display.
  uint64_t ViewId() const { return viewId_; }
  std::shared_ptr<const display::ControlState> Snapshot();
  virtual void HandleInput(const display::InputEvent& event);
  // The view with that number in this subtree, or null.
  BView* FindViewById(uint64_t viewId);

 protected:
  virtual display::ControlKind Kind() const { return display::ControlKind::kView; }
  // Fills in the picture's fields that belong to this kind of view.
  virtual void FillState(display::ControlState& state) const;
  // Marks this view (and so its window) as needing a new picture.
  void StateChanged();
  // Drawing goes to `target` instead of the view's own drawing while it is set (list items).
  void SetRecordTarget(display::DrawList* target) { recordTarget_ = target; }

 private:
  void AttachTo(BWindow* window);
  // Moves and resizes the children by their resizing modes after this view grew by dw, dh.
  void ResizeChildren(float dw, float dh);
  void Detach();
  void Record(display::DrawCommand command);

  uint64_t viewId_;
  BRect frame_;
  uint32_t resizingMode_;
  uint32_t flags_;
  BView* parent_ = nullptr;
  BWindow* window_ = nullptr;
  std::vector<BView*> children_;

  rgb_color viewColor_{255, 255, 255, 255};
  rgb_color highColor_{0, 0, 0, 255};
  rgb_color lowColor_{255, 255, 255, 255};
  BFont font_{*be_plain_font};
  BPoint pen_;
  bool hidden_ = false;

  display::DrawList drawing_;
  display::DrawList* recordTarget_ = nullptr;
  bool needsDraw_ = true;
  bool drawing_now_ = false;
  bool stateDirty_ = true;
  std::shared_ptr<const display::ControlState> picture_;

  friend class BWindow;
};

// A process-unique number for views and menu items.
uint64_t NextInterfaceId();
