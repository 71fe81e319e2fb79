/*
 * Keeps a looper's id instead of a pointer to it, and looks the id up again on every use. Lookup
 * and post share one hold of the registry lock, so the looper cannot leave the registry between
 * them.
 */
#include "platform/app/Messenger.h"

#include "platform/app/Looper.h"
#include "platform/app/Message.h"

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper) {
  // A handler that is in no looper leaves the id at 0, which makes the messenger invalid.
  if (handler != nullptr && looper == nullptr) looper = handler->Looper();
  if (looper != nullptr) {
    looperId_ = looper->LooperId();
    handler_ = handler;
  }
}

bool BMessenger::IsValid() const {
  auto lock = BLooper::LockRegistry();
  return looperId_ != 0 && BLooper::LooperForId(looperId_) != nullptr;
}

status_t BMessenger::SendMessage(uint32_t what) const {
  BMessage message(what);
  return SendMessage(&message);
}

status_t BMessenger::SendMessage(const BMessage* message) const {
  auto lock = BLooper::LockRegistry();
  BLooper* looper = looperId_ != 0 ? BLooper::LooperForId(looperId_) : nullptr;
  if (looper == nullptr) return B_BAD_PORT_ID;
  BHandler* handler = const_cast<BHandler*>(handler_);
  // A looper given as its own handler is posted to with a null handler, like a messenger for the
  // looper alone.
  if (handler == looper) handler = nullptr;
  return looper->PostMessage(message, handler);
}
