// What a window hands the display: an immutable picture of its controls' state and recorded
// drawing. Windows build a new picture (sharing unchanged parts with the last one) whenever their
// lock is released after a change; the display keeps the latest and never reaches back into the
// window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/interface/Font.h"
#include "platform/interface/GraphicsDefs.h"
#include "platform/interface/Rect.h"

namespace display {

enum class ControlKind {
  kView,
  kStringView,
  kBox,
  kButton,
  kCheckBox,
  kRadioButton,
  kTextControl,
  kTextView,
  kListView,
  kScrollView,
  kScrollBar,
  kMenuBar,
};

const char* ControlKindName(ControlKind kind);

struct FontSpec {
  FontFamily family = FontFamily::kPlain;
  float size = 12;
  bool operator==(const FontSpec&) const = default;
};

FontSpec ToFontSpec(const BFont& font);

struct DrawCommand {
  enum class Op {
    kSetHighColor,
    kSetLowColor,
    kSetFont,
    kDrawString,
    kFillRect,
    kStrokeRect,
    kStrokeLine,
    kToolTip,  // nothing drawn: `text` is shown when the pointer rests on what is drawn
  };
  Op op = Op::kDrawString;
  rgb_color color;  // kSetHighColor, kSetLowColor
  FontSpec font;    // kSetFont
  BRect rect;       // kFillRect, kStrokeRect
  BPoint point;     // kDrawString: where the baseline starts; kStrokeLine: from
  BPoint point2;    // kStrokeLine: to
  std::string text;  // kDrawString, kToolTip
};
using DrawList = std::vector<DrawCommand>;

// The strings a drawing drew, joined by single blanks, in drawing order.
std::string DrawnText(const DrawList& drawing);
// The drawing's tooltip (its last), empty when it has none.
std::string DrawnToolTip(const DrawList& drawing);

// A run of styled text in a text view, from `offset` to the next run's offset.
struct TextRun {
  int32_t offset = 0;
  FontSpec font;
  rgb_color color;
  bool operator==(const TextRun&) const = default;
};

// One row of a list view as its item drew itself, in the list's coordinates (`frame` is where the
// row lies in the list).
struct ListRow {
  BRect frame;
  bool selected = false;
  DrawList drawing;
};

// Rows of a list, in chunks so that a change to a few rows of a long list shares the rest with the
// last picture. A row is null while it has not been drawn yet.
struct ListRows {
  static constexpr int32_t kChunkSize = 1024;
  using Chunk = std::vector<std::shared_ptr<const ListRow>>;

  int32_t count = 0;
  std::vector<std::shared_ptr<const Chunk>> chunks;

  // The row's drawing, or null when it is out of range or not drawn yet.
  std::shared_ptr<const ListRow> Row(int32_t index) const;
};

struct MenuItemState {
  uint64_t id = 0;
  std::string label;
  char shortcut = 0;         // 0: none
  bool separator = false;
  bool enabled = true;
  bool marked = false;
  std::vector<MenuItemState> items;  // a submenu's items (menus of a menu bar)
};

enum BorderStyle : int32_t { kNoBorder = 0, kPlainBorder = 1, kFancyBorder = 2 };

struct ControlState {
  uint64_t id = 0;
  ControlKind kind = ControlKind::kView;
  std::string name;
  BRect frame;  // in the parent's coordinates
  bool enabled = true;
  bool hidden = false;
  rgb_color viewColor{255, 255, 255, 255};
  rgb_color highColor{0, 0, 0, 255};
  rgb_color lowColor{255, 255, 255, 255};
  FontSpec font;

  std::string label;  // buttons, check boxes, radio buttons, text controls, boxes
  std::string text;   // string views, text controls, text views
  int32_t value = 0;  // check boxes and radio buttons (0 or 1), scroll bars (the position)

  float divider = 0;           // text controls: where the field starts
  bool masked = false;         // text controls whose typing is hidden (passwords)
  bool editable = false;       // text views
  bool selectable = true;      // text views
  bool stylable = false;       // text views
  std::vector<TextRun> runs;   // text views
  BorderStyle border = kNoBorder;  // boxes, scroll views

  std::shared_ptr<const ListRows> rows;  // list views
  std::vector<int32_t> selection;        // list views, in ascending order
  bool multipleSelection = false;        // list views

  float rangeMin = 0, rangeMax = 0;  // scroll bars
  bool vertical = false;             // scroll bars
  uint64_t targetId = 0;             // scroll views and scroll bars: the scrolled view

  std::vector<MenuItemState> menus;  // menu bars

  DrawList drawing;  // views that draw themselves
  std::vector<std::shared_ptr<const ControlState>> children;
};

enum class WindowKind { kTitled, kDocument, kModal, kFloating, kBordered };

struct WindowState {
  uint64_t id = 0;
  std::string title;
  BRect frame;  // on the screen
  WindowKind kind = WindowKind::kTitled;
  bool modal = false;
  bool floating = false;
  bool closable = true;
  bool resizable = true;
  bool zoomable = true;
  bool avoidsFocus = false;
  bool shown = false;
  uint64_t focusId = 0;
  uint64_t version = 0;  // grows with every picture of the same window
  // Grows whenever the program itself moves or resizes the window; a display places the window
  // at `frame` only then, so that the user's own moves and resizes are left alone.
  uint64_t placement = 0;
  // The size limits of a resizable window (its Bounds' width and height).
  float minWidth = 0, maxWidth = 1e6f, minHeight = 0, maxHeight = 1e6f;
  std::shared_ptr<const ControlState> root;
};

// Depth-first search for a control by id; null when absent.
const ControlState* FindControl(const ControlState& root, uint64_t id);
// Depth-first search for the first control of that name; null when absent.
const ControlState* FindControl(const ControlState& root, const std::string& name);

}  // namespace display
