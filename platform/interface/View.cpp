/*
 * Keeps a tree of views and turns it into pictures for the display. A change to a view goes
 * through StateChanged, which marks the view and its ancestors dirty and tells the window.
 * Snapshot later rebuilds the dirty views and hands out the kept picture of the others. Drawing
 * calls are recorded as commands, and Draw runs again only after needsDraw_ has been set.
 * Attaching and detaching carry the window pointer and handler registration through a whole
 * subtree.
 */
#include "platform/interface/View.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/interface/Window.h"

uint64_t NextInterfaceId() {
  static std::atomic<uint64_t> next{1};
  // The atomic increment gives views made on different threads different numbers. Counting starts
  // at 1.
  return next++;
}

BView::BView(BRect frame, const char* name, uint32_t resizingMode, uint32_t flags)
    : BHandler(name),
      viewId_(NextInterfaceId()),
      frame_(frame),
      resizingMode_(resizingMode),
      flags_(flags) {}

BView::~BView() {
  // A view that still has a parent must be taken out with RemoveChild before it is deleted, as the
  // parent's list keeps its pointer.
  if (window_ != nullptr) window_->ViewGoing(this);
  for (BView* child : children_) {
    // Cleared first, so that nothing run while the child is deleted can climb to this view, which
    // is already being destroyed.
    child->parent_ = nullptr;
    delete child;
  }
}

void BView::Draw(BRect) {}

void BView::AddChild(BView* child, BView* before) {
  // A view has one parent at most: a child that already has one is left where it is.
  if (child == nullptr || child->parent_ != nullptr) return;
  // When `before` is null or not a child of this view, the search ends at end() and the child is
  // added last.
  auto at = std::find(children_.begin(), children_.end(), before);
  children_.insert(at, child);
  child->parent_ = this;
  // Without a window the child waits: AttachTo reaches it when the tree above it is attached.
  if (window_ != nullptr) child->AttachTo(window_);
  StateChanged();
}

bool BView::RemoveChild(BView* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return false;
  children_.erase(it);
  // Detaching comes before the parent pointer is cleared, so DetachedFromWindow can still use
  // Parent() and Window(). The child isn't deleted; it is the caller's again.
  child->Detach();
  child->parent_ = nullptr;
  StateChanged();
  return true;
}

BView* BView::ChildAt(int32_t index) const {
  if (index < 0 || index >= CountChildren()) return nullptr;
  return children_[index];
}

BView* BView::FindView(const char* name) const {
  if (name == nullptr) return nullptr;
  if (std::strcmp(Name(), name) == 0) return const_cast<BView*>(this);
  for (BView* child : children_) {
    if (BView* found = child->FindView(name)) return found;
  }
  return nullptr;
}

BView* BView::FindViewById(uint64_t viewId) {
  if (viewId_ == viewId) return this;
  for (BView* child : children_) {
    if (BView* found = child->FindViewById(viewId)) return found;
  }
  return nullptr;
}

void BView::AttachTo(BWindow* window) {
  // The window is set and the handler added before the hook runs, so AttachedToWindow can rely on
  // both. Children follow after their parent.
  window_ = window;
  window->AddHandler(this);
  AttachedToWindow();
  for (BView* child : children_) child->AttachTo(window);
}

void BView::Detach() {
  if (window_ == nullptr) return;
  // The reverse of attaching: children leave first, and window_ is cleared last because the hook
  // and the two calls below need it.
  for (BView* child : children_) child->Detach();
  DetachedFromWindow();
  window_->ViewGoing(this);
  window_->RemoveHandler(this);
  window_ = nullptr;
}

void BView::MoveTo(float x, float y) {
  frame_.OffsetTo(x, y);
  StateChanged();
}

void BView::ResizeTo(float width, float height) {
  // Taken before the frame changes, since the children are moved by the difference and not by the
  // new size.
  const float dw = width - frame_.Width();
  const float dh = height - frame_.Height();
  if (dw == 0 && dh == 0) return;
  frame_.right = frame_.left + width;
  frame_.bottom = frame_.top + height;
  needsDraw_ = true;
  StateChanged();
  // Children are laid out before FrameResized, so an override finds them in their new places.
  ResizeChildren(dw, dh);
  FrameResized(width, height);
}

// The new frame of one side pair (left and right, or top and bottom) of a child whose parent grew
// by `delta`, after its resizing mode for that direction: `first` and `second` are the mode's
// bits for the near and the far side, `center` its bit for staying centred.
static void FollowParent(uint32_t mode, uint32_t first, uint32_t second, uint32_t center,
                         float delta, float* low, float* high) {
  // Say the parent grew by 20 and the child spans 10 to 50. With both bits it spans 10 to 70, with
  // only the far bit 30 to 70, and with only the centre bit 20 to 60. Without any bit it stays
  // put.
  const bool near = (mode & first) != 0, far = (mode & second) != 0;
  if (near && far) {
    *high += delta;
  } else if (far) {
    *low += delta, *high += delta;
  } else if ((mode & center) != 0) {
    *low += delta / 2, *high += delta / 2;
  }
}

void BView::ResizeChildren(float dw, float dh) {
  for (BView* child : children_) {
    BRect frame = child->frame_;
    const uint32_t mode = child->resizingMode_;
    FollowParent(mode, B_FOLLOW_LEFT, B_FOLLOW_RIGHT, B_FOLLOW_H_CENTER, dw, &frame.left,
                 &frame.right);
    FollowParent(mode, B_FOLLOW_TOP, B_FOLLOW_BOTTOM, B_FOLLOW_V_CENTER, dh, &frame.top,
                 &frame.bottom);
    if (frame.left != child->frame_.left || frame.top != child->frame_.top) {
      child->MoveTo(frame.left, frame.top);
    }
    // Carries the change on to the grandchildren, and returns at once if the size is the same.
    child->ResizeTo(frame.Width(), frame.Height());
  }
}

void BView::SetViewColor(rgb_color color) {
  viewColor_ = color;
  StateChanged();
}

void BView::SetHighColor(rgb_color color) {
  highColor_ = color;
  display::DrawCommand command;
  command.op = display::DrawCommand::Op::kSetHighColor;
  command.color = color;
  Record(command);
}

void BView::SetLowColor(rgb_color color) {
  lowColor_ = color;
  display::DrawCommand command;
  command.op = display::DrawCommand::Op::kSetLowColor;
  command.color = color;
  Record(command);
}

void BView::SetFont(const BFont* font, uint32_t mask) {
  if (font == nullptr) return;
  // Only a mask equal to B_FONT_SIZE keeps the rest of the current font; any other mask takes the
  // given font whole.
  if (mask == B_FONT_SIZE) {
    font_.SetSize(font->Size());
  } else {
    font_ = *font;
  }
  display::DrawCommand command;
  command.op = display::DrawCommand::Op::kSetFont;
  command.font = display::ToFontSpec(font_);
  Record(command);
  StateChanged();
}

void BView::GetFont(BFont* font) const {
  if (font != nullptr) *font = font_;
}

void BView::SetFontSize(float size) {
  BFont font = font_;
  font.SetSize(size);
  // Goes through the virtual SetFont, so a subclass that overrides it sees size changes too.
  SetFont(&font);
}

float BView::StringWidth(const char* text) const { return text ? font_.StringWidth(text) : 0; }

void BView::DrawString(const char* text) { DrawString(text, pen_); }

void BView::DrawString(const char* text, BPoint where) {
  if (text == nullptr) return;
  display::DrawCommand command;
  command.op = display::DrawCommand::Op::kDrawString;
  command.point = where;
  command.text = text;
  Record(command);
  // The pen ends up behind the text, so strings drawn without a position follow one another: one
  // 30 wide drawn at x 10 leaves the pen at 40.
  pen_ = BPoint(where.x + font_.StringWidth(text), where.y);
}

void BView::DrawToolTip(const char* text) {
  if (text == nullptr) return;
  display::DrawCommand command;
  command.op = display::DrawCommand::Op::kToolTip;
  command.text = text;
  Record(command);
}

void BView::FillRect(BRect rect) {
  display::DrawCommand command;
  command.op = display::DrawCommand::Op::kFillRect;
  command.rect = rect;
  Record(command);
}

void BView::StrokeRect(BRect rect) {
  display::DrawCommand command;
  command.op = display::DrawCommand::Op::kStrokeRect;
  command.rect = rect;
  Record(command);
}

void BView::StrokeLine(BPoint from, BPoint to) {
  display::DrawCommand command;
  command.op = display::DrawCommand::Op::kStrokeLine;
  command.point = from;
  command.point2 = to;
  Record(command);
  pen_ = to;
}

// Colour and font changes outside any drawing are state, not drawing: nothing is recorded then.
void BView::Record(display::DrawCommand command) {
  // The target comes first, even during Draw, so commands meant for a list item stay out of the
  // view's own drawing.
  if (recordTarget_ != nullptr) {
    recordTarget_->push_back(std::move(command));
    return;
  }
  if (drawing_now_) {
    drawing_.push_back(std::move(command));
    return;
  }
  bool isStateChange = command.op == display::DrawCommand::Op::kSetHighColor ||
                       command.op == display::DrawCommand::Op::kSetLowColor ||
                       command.op == display::DrawCommand::Op::kSetFont;
  if (isStateChange) {
    StateChanged();
    return;
  }
  // Drawing done outside Draw is added to what is already recorded and lasts until the next Draw
  // clears it.
  drawing_.push_back(std::move(command));
  StateChanged();
}

void BView::Invalidate() {
  // StateChanged alone would make a new picture with the old drawing; this flag is what gets Draw
  // called again.
  needsDraw_ = true;
  StateChanged();
}

void BView::Hide() {
  hidden_ = true;
  StateChanged();
}

void BView::Show() {
  hidden_ = false;
  StateChanged();
}

void BView::MakeFocus(bool focused) {
  if (window_ != nullptr) window_->SetFocusView(this, focused);
}

bool BView::IsFocus() const { return window_ != nullptr && window_->CurrentFocus() == this; }

void BView::StateChanged() {
  // During Draw the picture is already being rebuilt, so changes made there need no mark of their
  // own.
  if (drawing_now_) return;
  // The climb can stop at a view that is already dirty, because its ancestors were marked along
  // with it. Were an ancestor left clean, Snapshot would return its old picture and never reach
  // this view.
  for (BView* view = this; view != nullptr && !view->stateDirty_; view = view->parent_) {
    view->stateDirty_ = true;
  }
  stateDirty_ = true;
  if (window_ != nullptr) window_->MarkDirty();
}

void BView::FillState(display::ControlState&) const {}

void BView::HandleInput(const display::InputEvent&) {}

void BView::KeyDown(const char* bytes, int32_t numBytes) {
  // An unhandled key climbs from parent to parent and is dropped at the top of the tree.
  if (parent_ != nullptr) parent_->KeyDown(bytes, numBytes);
}

std::shared_ptr<const display::ControlState> BView::Snapshot() {
  if (needsDraw_) {
    // A new drawing needs a new picture, even if nothing else has changed.
    stateDirty_ = true;
    drawing_.clear();
    // While this is set, Record adds to the drawing and StateChanged does nothing.
    drawing_now_ = true;
    display::DrawCommand start;
    // The drawing opens with the current colour and font, so replaying it doesn't depend on what
    // was drawn before. These are the two commands the size check below allows for.
    start.op = display::DrawCommand::Op::kSetHighColor;
    start.color = highColor_;
    drawing_.push_back(start);
    start.op = display::DrawCommand::Op::kSetFont;
    start.font = display::ToFontSpec(font_);
    drawing_.push_back(start);
    Draw(Bounds());
    drawing_now_ = false;
    needsDraw_ = false;
    // A view that drew nothing keeps an empty drawing.
    if (drawing_.size() == 2) drawing_.clear();
  }
  if (!stateDirty_ && picture_) return picture_;
  // A fresh object is filled each time, so a picture handed out earlier never changes under its
  // reader.
  auto state = std::make_shared<display::ControlState>();
  state->id = viewId_;
  state->kind = Kind();
  state->name = Name();
  state->frame = frame_;
  state->hidden = hidden_;
  state->viewColor = viewColor_;
  state->highColor = highColor_;
  state->lowColor = lowColor_;
  state->font = display::ToFontSpec(font_);
  FillState(*state);
  state->drawing = drawing_;
  state->children.reserve(children_.size());
  // Unchanged children return the picture they already have, so the new one shares it instead of
  // copying the subtree.
  for (BView* child : children_) state->children.push_back(child->Snapshot());
  stateDirty_ = false;
  picture_ = state;
  return picture_;
}
