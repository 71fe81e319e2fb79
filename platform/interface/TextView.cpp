/*
 * Holds a text as one string of bytes, with a selection and a sorted list of style runs beside it;
 * a run's style holds from its offset up to the next run's. Typed keys and text from the display
 * end in the ranged Insert and Delete, which move the runs and the selection along with the bytes,
 * tidy the runs and then call StateChanged. FillState copies text, runs and flags out for the
 * display. Offsets count bytes, not characters, and lines are those ended by a newline, not
 * wrapped ones.
 */
#include "platform/interface/TextView.h"

#include <algorithm>
#include <cstring>

#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/TypedText.h"

namespace {

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return std::max(low, std::min(value, high)); }

// Whether a key's bytes are a character to type into the text: one that shows, Return or Tab.
bool IsTypedCharacter(const char* bytes, int32_t numBytes) {
  return IsPrintableCharacter(bytes, numBytes) ||
         (numBytes == 1 && (bytes[0] == B_RETURN || bytes[0] == B_TAB));
}

}  // namespace

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32_t resizingMode,
                     uint32_t flags)
    : BTextView(frame, name, textRect, be_plain_font, nullptr, resizingMode, flags) {}

BTextView::BTextView(BRect frame, const char* name, BRect textRect, const BFont* initialFont,
                     const rgb_color* initialColor, uint32_t resizingMode, uint32_t flags)
    : BView(frame, name, resizingMode, flags), textRect_(textRect) {
  // The list starts with one run at offset 0 and must never become empty: RunIndexAt,
  // GetFontAndColor and PageLines read a run without checking for one.
  Run first{0, initialFont ? *initialFont : *be_plain_font,
            initialColor ? *initialColor : make_color(0, 0, 0)};
  runs_.push_back(first);
}

void BTextView::SetText(const char* text) { SetText(text, text ? std::strlen(text) : 0); }

void BTextView::SetText(const char* text, int32_t length) {
  // Null text or a negative length gives an empty text.
  text_.assign(text ? text : "", text ? std::max<int32_t>(length, 0) : 0);
  if (maxBytes_ >= 0 && text_.size() > static_cast<size_t>(maxBytes_)) text_.resize(maxBytes_);
  // Only the first run stays, so its style covers the whole new text.
  runs_.resize(1);
  selStart_ = selEnd_ = 0;
  StateChanged();
}

void BTextView::Insert(const char* text) {
  if (text == nullptr) return;
  // The selection goes first, which leaves both its ends at the insertion point; the ranged Insert
  // then pushes them past the new bytes. With "abcd" and 1 to 3 selected, inserting "XY" passes
  // through "ad" to "aXYd", with the caret at 3.
  Delete();
  Insert(selStart_, text, static_cast<int32_t>(std::strlen(text)));
  selStart_ = selEnd_ = selStart_;
}

void BTextView::Insert(int32_t offset, const char* text, int32_t length) {
  if (text == nullptr || length <= 0) return;
  offset = Clamp(offset, 0, TextLength());
  if (maxBytes_ >= 0) {
    // With a limit of 10 and 8 bytes held, an insertion of 5 is cut to its first 2 bytes.
    length = std::min(length, std::max(0, maxBytes_ - TextLength()));
    if (length == 0) return;
  }
  text_.insert(static_cast<size_t>(offset), text, static_cast<size_t>(length));
  // Inserted text takes the style of the text before it.
  for (Run& run : runs_) {
    // A run starting right at the insertion point moves on, which leaves the new bytes to the run
    // before it. At offset 0 there is none before, so the first run stays and covers them.
    if (run.offset > offset || (run.offset == offset && offset > 0)) run.offset += length;
  }
  // The comparison includes equality so that a caret at the insertion point ends up after the new
  // bytes; KeyDown relies on this to type forward.
  if (selStart_ >= offset) selStart_ += length;
  if (selEnd_ >= offset) selEnd_ += length;
  NormalizeRuns();
  StateChanged();
}

void BTextView::Delete(int32_t start, int32_t finish) {
  start = Clamp(start, 0, TextLength());
  finish = Clamp(finish, 0, TextLength());
  if (finish <= start) return;
  int32_t removed = finish - start;
  text_.erase(static_cast<size_t>(start), static_cast<size_t>(removed));
  // Runs that start inside the removed range collapse onto its start, and NormalizeRuns then keeps
  // the last of them, the one that styled the text now there. Removing 2 to 7 from runs at 0, 3, 5
  // and 9 gives 0, 2, 2 and 4, and the run once at 5 wins the place at 2.
  for (Run& run : runs_) {
    if (run.offset >= finish) {
      run.offset -= removed;
    } else if (run.offset > start) {
      run.offset = start;
    }
  }
  // Selection ends follow the same rule as runs: past the range they move back, inside it they
  // fall to its start.
  auto shift = [&](int32_t& pos) {
    if (pos >= finish) pos -= removed;
    else if (pos > start) pos = start;
  };
  shift(selStart_);
  shift(selEnd_);
  NormalizeRuns();
  StateChanged();
}

void BTextView::Delete() { Delete(selStart_, selEnd_); }

char BTextView::ByteAt(int32_t offset) const {
  if (offset < 0 || offset >= TextLength()) return 0;
  return text_[static_cast<size_t>(offset)];
}

// The buffer needs room for the clamped length plus the closing NUL. In a text of 5 bytes, asking
// for 10 from offset 3 copies 2 and ends the string at buffer[2].
void BTextView::GetText(int32_t offset, int32_t length, char* buffer) const {
  if (buffer == nullptr) return;
  offset = Clamp(offset, 0, TextLength());
  length = Clamp(length, 0, TextLength() - offset);
  std::memcpy(buffer, text_.data() + offset, static_cast<size_t>(length));
  buffer[length] = '\0';
}

// An empty text has one line, and a newline at the very end opens one more, empty line.
int32_t BTextView::CountLines() const {
  return 1 + static_cast<int32_t>(std::count(text_.begin(), text_.end(), '\n'));
}

int32_t BTextView::LineAt(int32_t offset) const {
  offset = Clamp(offset, 0, TextLength());
  return static_cast<int32_t>(std::count(text_.begin(), text_.begin() + offset, '\n'));
}

int32_t BTextView::OffsetAt(int32_t line) const {
  if (line <= 0) return 0;
  int32_t seen = 0;
  for (int32_t i = 0; i < TextLength(); ++i) {
    if (text_[static_cast<size_t>(i)] == '\n' && ++seen == line) return i + 1;
  }
  return TextLength();
}

void BTextView::Select(int32_t start, int32_t finish) {
  selStart_ = Clamp(start, 0, TextLength());
  // Using the start as the lower bound keeps the two ends in order; a reversed pair becomes a
  // caret at the start.
  selEnd_ = Clamp(finish, selStart_, TextLength());
  StateChanged();
}

void BTextView::GetSelection(int32_t* start, int32_t* finish) const {
  if (start) *start = selStart_;
  if (finish) *finish = selEnd_;
}

void BTextView::ScrollToOffset(int32_t) { StateChanged(); }

void BTextView::MakeEditable(bool editable) {
  editable_ = editable;
  StateChanged();
}

void BTextView::MakeSelectable(bool selectable) {
  selectable_ = selectable;
  StateChanged();
}

void BTextView::SetStylable(bool stylable) {
  stylable_ = stylable;
  StateChanged();
}

void BTextView::SetWordWrap(bool wrap) {
  wordWrap_ = wrap;
  StateChanged();
}

void BTextView::SetTextRect(BRect rect) {
  textRect_ = rect;
  StateChanged();
}

size_t BTextView::RunIndexAt(int32_t offset) const {
  // The runs are sorted by offset, the first at 0: the last one that starts at or before it.
  auto after = std::upper_bound(runs_.begin(), runs_.end(), offset,
                                [](int32_t at, const Run& run) { return at < run.offset; });
  // With runs at 0, 4 and 9, offsets 4 to 8 give index 1. A negative offset has no run before it
  // and falls back to the first.
  return after == runs_.begin() ? 0 : static_cast<size_t>(after - runs_.begin() - 1);
}

// Compacts the runs from one index to another, both included, in place. The first run of each
// equal stretch survives, and its style then reaches up to the next survivor. Styles A, A, B, B
// become A, B, and the two slots left over are erased.
void BTextView::MergeRuns(size_t from, size_t to) {
  size_t kept = from;
  for (size_t i = from + 1; i <= to; ++i) {
    if (runs_[i].font == runs_[kept].font && runs_[i].color == runs_[kept].color) continue;
    runs_[++kept] = runs_[i];
  }
  runs_.erase(runs_.begin() + static_cast<long>(kept) + 1, runs_.begin() + static_cast<long>(to) + 1);
}

// Makes a run start exactly at the offset without changing how the text looks: splitting runs 0
// and 10 at 4 gives 0, 4 and 10. The ends of the text need no split, as no further run has to
// start there.
void BTextView::SplitRunAt(int32_t offset) {
  if (offset <= 0 || offset >= TextLength()) return;
  size_t index = RunIndexAt(offset);
  if (runs_[index].offset == offset) return;
  Run copy = runs_[index];
  copy.offset = offset;
  runs_.insert(runs_.begin() + static_cast<long>(index) + 1, copy);
}

// Rebuilds the list after offsets have moved: one run for each offset, the last taking the place,
// none starting at or past the end of a text that isn't empty, and the first at 0. It walks the
// whole list, unlike MergeRuns.
void BTextView::NormalizeRuns() {
  std::vector<Run> normalized;
  for (const Run& run : runs_) {
    if (!normalized.empty() && run.offset <= normalized.back().offset) {
      // A later run starting at the same place wins, except at the very start.
      if (normalized.size() > 1 || run.offset > 0) normalized.back() = run;
      else normalized.back() = Run{0, run.font, run.color};
      continue;
    }
    if (!normalized.empty() && run.offset >= TextLength() && TextLength() > 0) continue;
    if (!normalized.empty() && normalized.back().font == run.font &&
        normalized.back().color == run.color) {
      continue;
    }
    normalized.push_back(run);
  }
  if (normalized.empty()) normalized.push_back(runs_.front());
  normalized.front().offset = 0;
  runs_ = std::move(normalized);
}

void BTextView::SetFontAndColor(const BFont* font, uint32_t mode, const rgb_color* color) {
  SetFontAndColor(selStart_, selEnd_, font, mode, color);
}

void BTextView::SetFontAndColor(int32_t start, int32_t finish, const BFont* font, uint32_t mode,
                                const rgb_color* color) {
  if (!stylable_) {
    start = 0;
    finish = TextLength();
  }
  start = Clamp(start, 0, TextLength());
  finish = Clamp(finish, start, TextLength());
  auto apply = [&](Run& run) {
    if (font != nullptr) {
      // This mode changes the size alone, so each run keeps the rest of its own font.
      if (mode == B_FONT_SIZE) run.font.SetSize(font->Size());
      else run.font = *font;
    }
    if (color != nullptr) run.color = *color;
  };
  // Without styling the whole text shares one look, so every run changes. An empty text has no
  // range to split, but its run must still take the style for what is typed later.
  if (!stylable_ || TextLength() == 0) {
    for (Run& run : runs_) apply(run);
  } else {
    if (finish <= start) return;
    // Only the runs of the range and their neighbours change, so that styling a text line by
    // line, from its start to its end, costs the same for every line however many came before.
    SplitRunAt(start);
    SplitRunAt(finish);
    // Indexes are looked up only after both splits, since each split may insert a run and shift
    // those behind it. Styling 3 to 6 in a single run over 10 bytes gives runs at 0, 3 and 6, and
    // only index 1 changes.
    const size_t first = RunIndexAt(start);
    const size_t end = finish < TextLength() ? RunIndexAt(finish) : runs_.size();
    for (size_t i = first; i < end; ++i) apply(runs_[i]);
    // The new style may equal that of the run on either side, so the merge reaches one run further
    // each way.
    MergeRuns(first > 0 ? first - 1 : 0, std::min(end, runs_.size() - 1));
    StateChanged();
    return;
  }
  NormalizeRuns();
  StateChanged();
}

void BTextView::GetFontAndColor(int32_t offset, BFont* font, rgb_color* color) const {
  const Run& run = runs_[RunIndexAt(offset)];
  if (font) *font = run.font;
  if (color) *color = run.color;
}

std::vector<text_run> BTextView::Runs() const {
  std::vector<text_run> runs;
  for (const Run& run : runs_) runs.push_back(text_run{run.offset, run.font, run.color});
  return runs;
}

void BTextView::HandleInput(const display::InputEvent& event) {
  if (event.type == display::InputEvent::Type::kSetText && editable_) {
    // Typing keeps the styles of the text that stays: replace only what differs.
    const std::string& incoming = event.text;
    size_t prefix = 0;
    while (prefix < incoming.size() && prefix < text_.size() && incoming[prefix] == text_[prefix]) {
      ++prefix;
    }
    size_t suffix = 0;
    // The suffix may not reach back into the prefix, or bytes would count twice: for "aa" becoming
    // "aaa" the prefix is 2 and the suffix stays 0.
    while (suffix < incoming.size() - prefix && suffix < text_.size() - prefix &&
           incoming[incoming.size() - 1 - suffix] == text_[text_.size() - 1 - suffix]) {
      ++suffix;
    }
    // For "cat" becoming "cart" the prefix is 2 and the suffix 1, so nothing is deleted and "r"
    // goes in at 2. Deleting before inserting frees room under the byte limit.
    Delete(static_cast<int32_t>(prefix), static_cast<int32_t>(text_.size() - suffix));
    std::string inserted = incoming.substr(prefix, incoming.size() - prefix - suffix);
    Insert(static_cast<int32_t>(prefix), inserted.data(), static_cast<int32_t>(inserted.size()));
  }
}

void BTextView::FillState(display::ControlState& state) const {
  state.text = text_;
  state.editable = editable_;
  state.selectable = selectable_;
  state.stylable = stylable_;
  // Word wrap travels in the state's value field, as 1 or 0.
  state.value = wordWrap_ ? 1 : 0;
  for (const Run& run : runs_) {
    state.runs.push_back(display::TextRun{run.offset, display::ToFontSpec(run.font), run.color});
  }
}

void BTextView::KeyDown(const char* bytes, int32_t numBytes) {
  if (bytes == nullptr || numBytes <= 0) return;
  const char key = numBytes == 1 ? bytes[0] : 0;
  if (editable_ && IsTypedCharacter(bytes, numBytes)) {
    Delete();
    Insert(selStart_, bytes, numBytes);
    ScrollToSelection();
    return;
  }
  if (editable_ && key == B_BACKSPACE) {
    if (selEnd_ > selStart_) {
      Delete();
    } else {
      // With no selection, the character before the caret goes, whole even if it takes several
      // bytes.
      Delete(PreviousCharacter(text_, selStart_), selStart_);
    }
    ScrollToSelection();
    return;
  }
  // Space reaches this point only in a text that can't be edited, where it pages down; otherwise
  // it was typed above.
  const int32_t caret = CaretForKey(!editable_ && key == B_SPACE ? B_PAGE_DOWN : key);
  if (caret < 0) {
    BView::KeyDown(bytes, numBytes);
    return;
  }
  Select(caret, caret);
  ScrollToSelection();
}

// Gives the offset a key moves the caret to, or -1 for a key that doesn't move it, which KeyDown
// passes on to BView. With a selection, the left and right arrows go to its near end instead of
// moving a character.
int32_t BTextView::CaretForKey(char key) const {
  switch (key) {
    case B_LEFT_ARROW:
      return selEnd_ > selStart_ ? selStart_ : PreviousCharacter(text_, selStart_);
    case B_RIGHT_ARROW:
      return selEnd_ > selStart_ ? selEnd_ : NextCharacter(text_, selEnd_);
    case B_UP_ARROW:
      return LinesAway(selStart_, -1);
    case B_DOWN_ARROW:
      return LinesAway(selEnd_, 1);
    case B_PAGE_UP:
      return LinesAway(selStart_, -PageLines());
    case B_PAGE_DOWN:
      return LinesAway(selEnd_, PageLines());
    case B_HOME:
      return OffsetAt(LineAt(selStart_));
    case B_END: {
      const int32_t next = LineAt(selEnd_) + 1;
      // One before the next line's start is the newline itself, so the caret stays on its line;
      // the last line ends with the text.
      return next < CountLines() ? OffsetAt(next) - 1 : TextLength();
    }
    default:
      return -1;
  }
}

// Keeps the distance from the line's start, in bytes, but stops at the end of a shorter line. In
// "abcd\nef\ngh", going down from 3 aims at 8 and stops at 7, before the newline. Going above the
// first line gives 0, and below the last the end of the text.
int32_t BTextView::LinesAway(int32_t offset, int32_t lines) const {
  const int32_t line = LineAt(offset);
  const int32_t target = line + lines;
  if (target < 0) return 0;
  if (target >= CountLines()) return TextLength();
  const int32_t start = OffsetAt(target);
  const int32_t end = target + 1 < CountLines() ? OffsetAt(target + 1) - 1 : TextLength();
  // A distance in bytes can land inside a character of several bytes, so the loop below steps back
  // to its first byte.
  int32_t moved = std::min(start + (offset - OffsetAt(line)), end);
  while (moved > start && IsContinuationByte(text_[static_cast<size_t>(moved)])) --moved;
  return moved;
}

int32_t BTextView::PageLines() const {
  font_height height;
  runs_.front().font.GetHeight(&height);
  // The floor of 1 keeps the division below from dividing by zero. The first run's font stands for
  // all lines.
  const float lineHeight = std::max(1.0f, height.ascent + height.descent + height.leading);
  // One line less than fits, so that a page keeps a line in common with the last: height 100 with
  // lines of 14 fits 7 and moves 6. At least one line is moved, even in a tiny view.
  return std::max(1, static_cast<int32_t>(Bounds().Height() / lineHeight) - 1);
}
