/*
 * Keeps text that was set until Commit passes it to the current display backend. Text reads from
 * the backend, so it does not see uncommitted text.
 */
#include "platform/app/Clipboard.h"

#include "platform/display/Backend.h"

namespace {
BClipboard gSystemClipboard("system");
}  // namespace

BClipboard* be_clipboard = &gSystemClipboard;

bool BClipboard::Lock() {
  mutex_.lock();
  return true;
}

void BClipboard::Unlock() { mutex_.unlock(); }

void BClipboard::Commit() {
  if (display::Backend* backend = display::CurrentBackend()) backend->SetClipboardText(pending_);
}

std::string BClipboard::Text() const {
  display::Backend* backend = display::CurrentBackend();
  return backend ? backend->ClipboardText() : std::string();
}
