/*
 * Posts an input event to a window as a task, holding the registry lock from lookup to post.
 */
#include "platform/display/Input.h"

#include "platform/app/Looper.h"
#include "platform/interface/Window.h"

namespace display {

bool DeliverInput(uint64_t windowId, InputEvent event) {
  auto lock = BLooper::LockRegistry();
  // Gives null both for an unknown id and for a looper that is not a window.
  auto* window = dynamic_cast<BWindow*>(BLooper::LooperForId(windowId));
  if (window == nullptr) return false;
  return window->PostTask([window, event = std::move(event)] { window->HandleInput(event); }) ==
         B_OK;
}

}  // namespace display
