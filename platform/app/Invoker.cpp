/*
 * Picks a message and a target, then sends a stamped copy through a messenger. A passed message
 * comes before the stored one, and a set target before the default.
 */
#include "platform/app/Invoker.h"

#include "platform/app/Handler.h"
#include "platform/app/Looper.h"

BInvoker::BInvoker(BMessage* message) : message_(message) {}

BInvoker::~BInvoker() = default;

void BInvoker::SetMessage(BMessage* message) { message_.reset(message); }

status_t BInvoker::SetTarget(const BHandler* handler) {
  targetHandler_ = handler;
  return B_OK;
}

status_t BInvoker::Invoke(BMessage* message) {
  BMessage* source = message ? message : message_.get();
  if (source == nullptr) return B_BAD_VALUE;
  const BHandler* target = targetHandler_ ? targetHandler_ : DefaultTarget();
  if (target == nullptr) return B_BAD_VALUE;
  // The stored message serves many calls; adding to it directly would pile up another "when" value
  // each time.
  BMessage copy(*source);
  copy.AddInt64("when", system_time());
  AddInvokeFields(&copy);
  return BMessenger(target).SendMessage(&copy);
}
