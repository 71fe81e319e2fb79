// A multi-line text view, editable or read-only, optionally with runs of font and colour.
#pragma once

#include <string>
#include <vector>

#include "platform/display/DisplayState.h"
#include "platform/interface/View.h"

// Declares a text view that keeps its text as one string next to a sorted list of style runs, each
// holding from its offset up to the start of the next. Offsets are bytes into the text, so an edit
// has to shift the runs behind it along with the string. Typing comes in through HandleInput, and
// text and styles go out to the display through FillState.
constexpr uint32_t B_FONT_FAMILY_AND_STYLE = 0x00000003;

struct text_run {
  int32_t offset = 0;
  BFont font;
  rgb_color color;
};

class BTextView : public BView {
 public:
  BTextView(BRect frame, const char* name, BRect textRect,
            uint32_t resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
            uint32_t flags = B_WILL_DRAW | B_NAVIGABLE);
  BTextView(BRect frame, const char* name, BRect textRect, const BFont* initialFont,
            const rgb_color* initialColor, uint32_t resizingMode, uint32_t flags);

  void SetText(const char* text);
  void SetText(const char* text, int32_t length);
  // The pointer leads into the view's own string, so a later change to the text may leave it
  // dangling.
  const char* Text() const { return text_.c_str(); }
  int32_t TextLength() const { return static_cast<int32_t>(text_.size()); }
  void Insert(const char* text);
  void Insert(int32_t offset, const char* text, int32_t length);
  void Delete(int32_t start, int32_t finish);
  void Delete();  // the selection
  char ByteAt(int32_t offset) const;
  // Copies at most `length` bytes, cut at the end of the text, and closes them with a null byte,
  // so `buffer` needs room for length + 1.
  void GetText(int32_t offset, int32_t length, char* buffer) const;

  // Lines are separated by LF; an empty text has one line.
  int32_t CountLines() const;
  int32_t LineAt(int32_t offset) const;
  // A line number past the last line gives the text's length.
  int32_t OffsetAt(int32_t line) const;
  int32_t CurrentLine() const { return LineAt(selStart_); }

  void Select(int32_t start, int32_t finish);
  void SelectAll() { Select(0, TextLength()); }
  void GetSelection(int32_t* start, int32_t* finish) const;
  void ScrollToOffset(int32_t offset);
  void ScrollToSelection() { ScrollToOffset(selStart_); }

  void MakeEditable(bool editable = true);
  bool IsEditable() const { return editable_; }
  void MakeSelectable(bool selectable = true);
  bool IsSelectable() const { return selectable_; }
  void SetStylable(bool stylable);
  bool IsStylable() const { return stylable_; }
  void SetWordWrap(bool wrap);
  bool DoesWordWrap() const { return wordWrap_; }
  void SetTextRect(BRect rect);
  BRect TextRect() const { return textRect_; }
  // Stores the limit and nothing more: text already in the view is not cut here.
  void SetMaxBytes(int32_t maxBytes) { maxBytes_ = maxBytes; }

  // Styles the text from start to finish (or the selection); only the font and colour given are
  // changed. Without stylable text the whole text takes them.
  void SetFontAndColor(const BFont* font, uint32_t mode = B_FONT_ALL, const rgb_color* color = nullptr);
  // `finish` is exclusive: colouring 4 to 7 of "aaa bbb ccc" gives runs at 0, 4 and 7.
  void SetFontAndColor(int32_t start, int32_t finish, const BFont* font, uint32_t mode = B_FONT_ALL,
                       const rgb_color* color = nullptr);
  void GetFontAndColor(int32_t offset, BFont* font, rgb_color* color) const;
  std::vector<text_run> Runs() const;

  void HandleInput(const display::InputEvent& event) override;
  // An editable view takes typed characters (Return and Tab too) in place of the selection and
  // Backspace deletes; in any view the arrows, Home, End, Page Up and Page Down move the caret
  // by a character, a line, to the line's ends or by a page, and Space in read-only text turns a
  // page as Page Down does. Other keys go to the parent.
  void KeyDown(const char* bytes, int32_t numBytes) override;

 protected:
  display::ControlKind Kind() const override { return display::ControlKind::kTextView; }
  void FillState(display::ControlState& state) const override;

 private:
  struct Run {
    int32_t offset;
    BFont font;
    rgb_color color;
  };
  void NormalizeRuns();
  // Where a key that moves the caret puts it; -1 for other keys.
  int32_t CaretForKey(char key) const;
  // The offset `lines` lines above (negative) or below `offset`, as near its column as the line
  // allows; the text's start or end when there are not that many lines.
  int32_t LinesAway(int32_t offset, int32_t lines) const;
  // How many lines a page turns: the lines the view shows but one.
  int32_t PageLines() const;
  size_t RunIndexAt(int32_t offset) const;
  void SplitRunAt(int32_t offset);
  // Joins each run from `from` to `to` (indexes, both included) that has the font and colour of
  // the one before it into that one.
  void MergeRuns(size_t from, size_t to);

  std::string text_;
  std::vector<Run> runs_;  // sorted by offset, the first at 0
  BRect textRect_;
  // Byte offsets; the start also decides CurrentLine and where ScrollToSelection goes.
  int32_t selStart_ = 0, selEnd_ = 0;
  bool editable_ = true;
  bool selectable_ = true;
  bool stylable_ = false;
  bool wordWrap_ = true;
  int32_t maxBytes_ = -1;
};
