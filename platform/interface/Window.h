// A window: a looper with a tree of views. Its message loop runs in its own thread; the display
// shows the picture the window hands it each time its lock is released after a change, and posts
// the user's input back to the window's queue.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/app/Looper.h"
#include "platform/display/DisplayState.h"
#include "platform/display/Input.h"
#include "platform/interface/Rect.h"
#include "platform/interface/View.h"

class BMenuBar;

enum window_type {
  B_UNTYPED_WINDOW = 0,
  B_TITLED_WINDOW = 1,
  B_MODAL_WINDOW = 3,
  B_DOCUMENT_WINDOW = 11,
  B_BORDERED_WINDOW = 20,
  B_FLOATING_WINDOW = 21,
};

enum window_look {
  B_BORDERED_WINDOW_LOOK = 20,
  B_NO_BORDER_WINDOW_LOOK = 19,
  B_TITLED_WINDOW_LOOK = 1,
  B_DOCUMENT_WINDOW_LOOK = 11,
  B_MODAL_WINDOW_LOOK = 3,
  B_FLOATING_WINDOW_LOOK = 7,
};

enum window_feel {
  B_NORMAL_WINDOW_FEEL = 0,
  B_MODAL_SUBSET_WINDOW_FEEL = 2,
  B_MODAL_APP_WINDOW_FEEL = 1,
  B_MODAL_ALL_WINDOW_FEEL = 3,
  B_FLOATING_SUBSET_WINDOW_FEEL = 5,
  B_FLOATING_APP_WINDOW_FEEL = 4,
  B_FLOATING_ALL_WINDOW_FEEL = 6,
};

constexpr uint32_t B_NOT_MOVABLE = 0x00000001;
constexpr uint32_t B_NOT_CLOSABLE = 0x00000020;
constexpr uint32_t B_NOT_ZOOMABLE = 0x00000040;
constexpr uint32_t B_NOT_MINIMIZABLE = 0x00004000;
constexpr uint32_t B_NOT_RESIZABLE = 0x00000002;
constexpr uint32_t B_NOT_H_RESIZABLE = 0x00000004;
constexpr uint32_t B_NOT_V_RESIZABLE = 0x00000008;
constexpr uint32_t B_AVOID_FRONT = 0x00000080;
constexpr uint32_t B_AVOID_FOCUS = 0x00002000;
constexpr uint32_t B_WILL_ACCEPT_FIRST_CLICK = 0x00000010;
constexpr uint32_t B_OUTLINE_RESIZE = 0x00001000;
constexpr uint32_t B_NO_WORKSPACE_ACTIVATION = 0x00000100;
constexpr uint32_t B_ASYNCHRONOUS_CONTROLS = 0x00080000;
constexpr uint32_t B_CURRENT_WORKSPACE = 0;
constexpr uint32_t B_ALL_WORKSPACES = 0xFFFFFFFF;

class BWindow : public BLooper {
 public:
  BWindow(BRect frame, const char* title, window_type type, uint32_t flags,
          uint32_t workspace = B_CURRENT_WORKSPACE);
  BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32_t flags,
          uint32_t workspace = B_CURRENT_WORKSPACE);
  ~BWindow() override;

  // The first Show starts the window's thread.
  virtual void Show();
  virtual void Hide();
  bool IsHidden() const { return hidden_; }
  void Quit() override;
  bool QuitRequested() override;
  void DispatchMessage(BMessage* message, BHandler* handler) override;
  void MessageReceived(BMessage* message) override;

  void AddChild(BView* child, BView* before = nullptr);
  bool RemoveChild(BView* child);
  BView* ChildAt(int32_t index) const;
  int32_t CountChildren() const;
  BView* FindView(const char* name) const;

  BRect Frame() const { return frame_; }
  BRect Bounds() const { return BRect(0, 0, frame_.Width(), frame_.Height()); }
  void MoveTo(float x, float y);
  void ResizeTo(float width, float height);
  void ResizeBy(float dw, float dh) { ResizeTo(frame_.Width() + dw, frame_.Height() + dh); }
  // The smallest and largest size (Bounds' width and height) the user may resize the window to.
  void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
  void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;
  // Makes the present size the smallest one, the one the layout is made for; the window may grow
  // to any size a screen offers.
  void KeepAtLeastPresentSize();
  // `hook` is called with the window's last frame when it has closed, in its thread: to remember
  // where the user left it.
  void WhenClosed(std::function<void(BRect)> hook) { closedHook_ = std::move(hook); }
  // Called in the window's thread after the window was resized, its views already laid out.
  virtual void FrameResized(float /*width*/, float /*height*/) {}
  // A key typed in the window, before the focused view has it: true when the window took it (no
  // view sees it then). Windows with keys of their own override it; by default none is taken.
  virtual bool KeyBeforeFocus(const char* /*bytes*/, int32_t /*numBytes*/) { return false; }
  const char* Title() const { return title_.c_str(); }
  void SetTitle(const char* title);
  window_look Look() const { return look_; }
  window_feel Feel() const { return feel_; }
  uint32_t Flags() const { return flags_; }

  void SetKeyMenuBar(BMenuBar* bar) { keyMenuBar_ = bar; }
  BMenuBar* KeyMenuBar() const { return keyMenuBar_; }
  BView* CurrentFocus() const { return focus_; }
  void Activate(bool active = true);

  // Toolkit internals.
  uint64_t WindowId() const { return LooperId(); }
  void MarkDirty() { dirty_ = true; }
  void SetFocusView(BView* view, bool focused);
  void ViewGoing(BView* view);
  // Applies the user's input in the window's thread (posted by display::DeliverInput).
  void HandleInput(const display::InputEvent& event);
  // Hands the display a new picture now, if anything changed. Needs the lock.
  void PublishState();

 protected:
  void WillReleaseLock() override;
  void LoopEnded() override;

 private:
  void Init(BRect frame, const char* title, window_look look, window_feel feel, uint32_t flags);
  std::shared_ptr<display::WindowState> BuildState();
  bool HandleShortcut(char key);
  // Resizes the window and lays out its views by their resizing modes.
  void ResizeFrame(float width, float height);

  BRect frame_;
  std::string title_;
  window_look look_ = B_TITLED_WINDOW_LOOK;
  window_feel feel_ = B_NORMAL_WINDOW_FEEL;
  uint32_t flags_ = 0;
  bool hidden_ = true;
  bool everShown_ = false;
  bool dirty_ = true;
  bool gone_ = false;
  std::function<void(BRect)> closedHook_;
  uint64_t version_ = 0;
  uint64_t placement_ = 0;
  float minWidth_ = 0, maxWidth_ = 1e6f, minHeight_ = 0, maxHeight_ = 1e6f;
  BView* top_ = nullptr;
  BView* focus_ = nullptr;
  BMenuBar* keyMenuBar_ = nullptr;
};
