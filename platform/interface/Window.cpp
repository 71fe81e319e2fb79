/*
 * Keeps a window's state and view tree, and turns them into pictures for the display. Setters and
 * input handlers change fields and raise dirty_; when the lock is released, WillReleaseLock has
 * PublishState build a fresh WindowState and hand it to the current backend. placement_ is counted
 * apart from dirty_, so the display can tell a frame it has to place from one that merely follows
 * what the user did. Input comes back through HandleInput, which looks views and menu items up by
 * id in the present tree. Nothing is published before the first Show or once the loop has ended.
 */
#include "platform/interface/Window.h"

#include <algorithm>

#include "platform/app/AppDefs.h"
#include "platform/display/Backend.h"
#include "platform/interface/Menu.h"

namespace {

window_look LookForType(window_type type) {
  switch (type) {
    case B_MODAL_WINDOW: return B_MODAL_WINDOW_LOOK;
    case B_DOCUMENT_WINDOW: return B_DOCUMENT_WINDOW_LOOK;
    case B_BORDERED_WINDOW: return B_BORDERED_WINDOW_LOOK;
    case B_FLOATING_WINDOW: return B_FLOATING_WINDOW_LOOK;
    case B_TITLED_WINDOW:
    case B_UNTYPED_WINDOW:
    default: return B_TITLED_WINDOW_LOOK;
  }
}

// Document and bordered windows differ from a titled one in look alone, so they take the normal
// feel by default.
window_feel FeelForType(window_type type) {
  switch (type) {
    case B_MODAL_WINDOW: return B_MODAL_APP_WINDOW_FEEL;
    case B_FLOATING_WINDOW: return B_FLOATING_APP_WINDOW_FEEL;
    default: return B_NORMAL_WINDOW_FEEL;
  }
}

// The display knows fewer kinds than there are looks: bordered and borderless both become
// kBordered, and an unlisted value is shown as titled.
display::WindowKind KindForLook(window_look look) {
  switch (look) {
    case B_DOCUMENT_WINDOW_LOOK: return display::WindowKind::kDocument;
    case B_MODAL_WINDOW_LOOK: return display::WindowKind::kModal;
    case B_FLOATING_WINDOW_LOOK: return display::WindowKind::kFloating;
    case B_BORDERED_WINDOW_LOOK:
    case B_NO_BORDER_WINDOW_LOOK: return display::WindowKind::kBordered;
    case B_TITLED_WINDOW_LOOK:
    default: return display::WindowKind::kTitled;
  }
}

// Walks the tree depth first, a bar before its own children. The order matters, because callers
// stop at the first bar that has a match. `view` must not be null.
void CollectMenuBars(BView* view, std::vector<BMenuBar*>* bars) {
  if (auto* bar = dynamic_cast<BMenuBar*>(view)) bars->push_back(bar);
  for (int32_t i = 0; i < view->CountChildren(); ++i) CollectMenuBars(view->ChildAt(i), bars);
}

}  // namespace

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32_t flags, uint32_t)
    : BLooper(title, B_DISPLAY_PRIORITY) {
  Init(frame, title, LookForType(type), FeelForType(type), flags);
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel,
                 uint32_t flags, uint32_t)
    : BLooper(title, B_DISPLAY_PRIORITY) {
  Init(frame, title, look, feel, flags);
}

void BWindow::Init(BRect frame, const char* title, window_look look, window_feel feel,
                   uint32_t flags) {
  frame_ = frame;
  title_ = title ? title : "";
  look_ = look;
  feel_ = feel;
  flags_ = flags;
  // Bounds() reads frame_, so the frame has to be set first. A frame of (20, 20, 420, 320) gives a
  // top view of (0, 0, 400, 300).
  top_ = new BView(Bounds(), "top", B_FOLLOW_ALL, 0);
  top_->AttachTo(this);
}

BWindow::~BWindow() {
  Unregister();
  // LoopEnded sets gone_ and tells the backend itself, so this speaks up only for a shown window
  // whose loop did not end that way. A window never shown has nothing in the display to remove.
  if (!gone_ && everShown_) {
    if (display::Backend* backend = display::CurrentBackend()) backend->WindowGone(WindowId());
  }
  gone_ = true;
  BView* top = top_;
  // Cleared before the tree is deleted: should a view's destruction lead back to PublishState, it
  // returns without touching a half-destroyed tree.
  top_ = nullptr;
  focus_ = nullptr;
  delete top;
}

void BWindow::Show() {
  if (!everShown_) {
    // The first time, before the window's thread runs, no one but the caller holds the window:
    // its state goes to the display without its lock, so that an opener that holds its own lock
    // never takes this one (this window's thread may later take the opener's).
    everShown_ = true;
    hidden_ = false;
    dirty_ = true;
    PublishState();
    Run();
    return;
  }
  Lock();
  hidden_ = false;
  dirty_ = true;
  Unlock();
}

// The window stays known to the display: the next picture merely has shown false, and WindowGone
// is not sent.
void BWindow::Hide() {
  Lock();
  hidden_ = true;
  dirty_ = true;
  Unlock();
}

void BWindow::Quit() { BLooper::Quit(); }

bool BWindow::QuitRequested() { return true; }

void BWindow::DispatchMessage(BMessage* message, BHandler* handler) {
  BLooper::DispatchMessage(message, handler);
}

void BWindow::MessageReceived(BMessage* message) { BLooper::MessageReceived(message); }

void BWindow::AddChild(BView* child, BView* before) { top_->AddChild(child, before); }
bool BWindow::RemoveChild(BView* child) { return top_->RemoveChild(child); }
BView* BWindow::ChildAt(int32_t index) const { return top_->ChildAt(index); }
int32_t BWindow::CountChildren() const { return top_->CountChildren(); }

// Starts at the top view's children, so the window's internal top view is not a result. The first
// match in child order wins.
BView* BWindow::FindView(const char* name) const {
  for (int32_t i = 0; i < top_->CountChildren(); ++i) {
    if (BView* found = top_->ChildAt(i)->FindView(name)) return found;
  }
  return nullptr;
}

// Takes no lock of its own; the caller holds it, and the new frame goes out at its release.
void BWindow::MoveTo(float x, float y) {
  frame_.OffsetTo(x, y);
  ++placement_;
  dirty_ = true;
}

// placement_ rises even when the limits leave the size as it was, so the display is asked to place
// the frame again.
void BWindow::ResizeTo(float width, float height) {
  ResizeFrame(width, height);
  ++placement_;
}

void BWindow::ResizeFrame(float width, float height) {
  // std::clamp needs its lower bound not to exceed the upper one, hence the inner max. With limits
  // of 400 to 10000, a width of 100 becomes 400.
  width = std::clamp(width, minWidth_, std::max(minWidth_, maxWidth_));
  height = std::clamp(height, minHeight_, std::max(minHeight_, maxHeight_));
  // Raised before the early return: a user's resize that the limits undo leaves the frame
  // unchanged, yet the display must get a picture with the size that holds.
  dirty_ = true;
  // An unchanged size causes no layout and no FrameResized, which also ends the recursion when an
  // override of FrameResized asks for the size it already has.
  if (width == frame_.Width() && height == frame_.Height()) return;
  frame_.right = frame_.left + width;
  frame_.bottom = frame_.top + height;
  top_->ResizeTo(width, height);
  FrameResized(width, height);
}

// A maximum below the minimum is raised to it: 300 and 200 give 300 and 300. The present frame is
// not adjusted; the limits take hold at the next resize, the program's included.
void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight) {
  minWidth_ = std::max(0.0f, minWidth);
  maxWidth_ = std::max(minWidth_, maxWidth);
  minHeight_ = std::max(0.0f, minHeight);
  maxHeight_ = std::max(minHeight_, maxHeight);
  dirty_ = true;
}

void BWindow::KeepAtLeastPresentSize() {
  constexpr float kLargestSide = 10000;  // far beyond any screen
  SetSizeLimits(frame_.Width(), kLargestSide, frame_.Height(), kLargestSide);
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
                            float* maxHeight) const {
  if (minWidth) *minWidth = minWidth_;
  if (maxWidth) *maxWidth = maxWidth_;
  if (minHeight) *minHeight = minHeight_;
  if (maxHeight) *maxHeight = maxHeight_;
}

void BWindow::SetTitle(const char* title) {
  title_ = title ? title : "";
  SetName(title);
  dirty_ = true;
}

void BWindow::Activate(bool) { dirty_ = true; }

// A view can give up only the focus it holds. If the focus has already passed to another view, a
// late call with false leaves that one focused.
void BWindow::SetFocusView(BView* view, bool focused) {
  if (focused) {
    focus_ = view;
  } else if (focus_ == view) {
    focus_ = nullptr;
  }
  dirty_ = true;
}

// focus_ and keyMenuBar_ do not own their views, so a view must be reported here before it is
// destroyed, or BuildState would read a dangling focus_.
void BWindow::ViewGoing(BView* view) {
  if (focus_ == view) focus_ = nullptr;
  if (keyMenuBar_ == view) keyMenuBar_ = nullptr;
  dirty_ = true;
}

void BWindow::WillReleaseLock() {
  if (dirty_) PublishState();
}

void BWindow::PublishState() {
  // Before the first Show this returns with dirty_ still set, so earlier changes go out in the
  // first picture.
  if (!everShown_ || gone_ || top_ == nullptr) return;
  // Cleared before the picture is built, so a MarkDirty during the snapshot stays set for the next
  // release.
  dirty_ = false;
  display::Backend* backend = display::CurrentBackend();
  if (backend == nullptr) return;
  backend->WindowChanged(BuildState());
}

std::shared_ptr<display::WindowState> BWindow::BuildState() {
  auto state = std::make_shared<display::WindowState>();
  state->id = WindowId();
  state->title = title_;
  state->frame = frame_;
  state->kind = KindForLook(look_);
  state->modal = feel_ == B_MODAL_APP_WINDOW_FEEL || feel_ == B_MODAL_ALL_WINDOW_FEEL ||
                 feel_ == B_MODAL_SUBSET_WINDOW_FEEL;
  state->floating = feel_ == B_FLOATING_APP_WINDOW_FEEL || feel_ == B_FLOATING_ALL_WINDOW_FEEL ||
                    feel_ == B_FLOATING_SUBSET_WINDOW_FEEL;
  state->closable = (flags_ & B_NOT_CLOSABLE) == 0;
  state->resizable = (flags_ & B_NOT_RESIZABLE) == 0;
  state->zoomable = (flags_ & B_NOT_ZOOMABLE) == 0;
  state->avoidsFocus = (flags_ & B_AVOID_FOCUS) != 0;
  state->shown = !hidden_;
  state->focusId = focus_ ? focus_->ViewId() : 0;
  // Rises with each picture, starting at 1, whereas placement is only copied.
  state->version = ++version_;
  state->placement = placement_;
  state->minWidth = minWidth_;
  state->maxWidth = maxWidth_;
  state->minHeight = minHeight_;
  state->maxHeight = maxHeight_;
  // A locked axis is told as a range of one size, 400 to 400 for a window 400 wide. Only the
  // picture is changed; minWidth_ and maxWidth_ keep their values.
  if (flags_ & B_NOT_H_RESIZABLE) state->minWidth = state->maxWidth = frame_.Width();
  if (flags_ & B_NOT_V_RESIZABLE) state->minHeight = state->maxHeight = frame_.Height();
  state->root = top_->Snapshot();
  return state;
}

void BWindow::LoopEnded() {
  // Set first, so that a lock released from here on publishes nothing and cannot bring the window
  // back after WindowGone.
  gone_ = true;
  if (closedHook_ && everShown_) closedHook_(frame_);
  if (everShown_) {
    if (display::Backend* backend = display::CurrentBackend()) backend->WindowGone(WindowId());
  }
}

bool BWindow::HandleShortcut(char key) {
  std::vector<BMenuBar*> bars;
  CollectMenuBars(top_, &bars);
  for (BMenuBar* bar : bars) {
    if (BMenuItem* item = bar->FindShortcut(key)) {
      item->Invoke();
      return true;
    }
  }
  return false;
}

void BWindow::HandleInput(const display::InputEvent& event) {
  using Type = display::InputEvent::Type;
  switch (event.type) {
    case Type::kClose:
      // Only queued here; QuitRequested may still refuse and keep the window.
      if ((flags_ & B_NOT_CLOSABLE) == 0) PostMessage(B_QUIT_REQUESTED);
      return;
    case Type::kShortcut:
      HandleShortcut(event.key);
      return;
    case Type::kKey: {
      // Typing goes to the focused view; with none, to the top view, which passes it to nobody.
      BView* view = focus_ != nullptr ? focus_ : top_;
      // `text` carries a character of several bytes whole, as with the two bytes of C3 A9;
      // otherwise the single byte in `key` is used.
      const std::string bytes = event.text.empty() ? std::string(1, event.key) : event.text;
      if (KeyBeforeFocus(bytes.c_str(), static_cast<int32_t>(bytes.size()))) return;
      view->KeyDown(bytes.c_str(), static_cast<int32_t>(bytes.size()));
      return;
    }
    case Type::kResize: {
      // Only the user's resizing of a window that allows it; the program's own ResizeTo is free.
      const bool wide = (flags_ & (B_NOT_RESIZABLE | B_NOT_H_RESIZABLE)) == 0;
      const bool tall = (flags_ & (B_NOT_RESIZABLE | B_NOT_V_RESIZABLE)) == 0;
      // A locked axis keeps the frame's size: with B_NOT_H_RESIZABLE, going from 400x300 to
      // 500x400 gives 400x400.
      const float width = wide ? static_cast<float>(event.value) : frame_.Width();
      const float height = tall ? static_cast<float>(event.value2) : frame_.Height();
      ResizeFrame(width, height);
      // A size the display did not give the window itself, or one the limits changed, is placed
      // by the display as a program's resize is.
      if (!event.shownByDisplay || static_cast<float>(event.value) != frame_.Width() ||
          static_cast<float>(event.value2) != frame_.Height()) {
        // With a minimum of 400x300, a request for 100x100 ends at 400x300 and gets here; a
        // 500x400 the display already shows and the limits accept does not.
        ++placement_;
      }
      return;
    }
    case Type::kMove:
      // Where the user put the window: its frame follows, and the display keeps it there.
      frame_.OffsetTo(static_cast<float>(event.value), static_cast<float>(event.value2));
      dirty_ = true;
      return;
    case Type::kMenuItem: {
      std::vector<BMenuBar*> bars;
      CollectMenuBars(top_, &bars);
      for (BMenuBar* bar : bars) {
        if (BMenuItem* item = bar->FindItemById(event.controlId)) {
          // An item counts as enabled only when its menus and the bar are enabled too.
          bool enabled = bar->IsEnabled() && item->IsEnabled();
          for (BMenu* menu = item->Menu(); menu != nullptr && enabled;
               menu = menu->Superitem() ? menu->Superitem()->Menu() : nullptr) {
            enabled = menu->IsEnabled() && (!menu->Superitem() || menu->Superitem()->IsEnabled());
          }
          // Input waits in the queue, so an item may have been disabled since the user chose it;
          // the choice is then dropped.
          if (enabled) item->Invoke();
          return;
        }
      }
      return;
    }
    case Type::kFocus:
      if (BView* view = top_->FindViewById(event.controlId)) SetFocusView(view, true);
      return;
    default:
      // The view may have left the tree since the event was posted; its id then finds nothing and
      // the event is ignored.
      if (BView* view = top_->FindViewById(event.controlId)) view->HandleInput(event);
      return;
  }
}

