// Something that sends a message to a target when it is used: controls, menu items, list views.
#pragma once

#include <memory>

#include "platform/app/Message.h"
#include "platform/app/Messenger.h"

class BHandler;

class BInvoker {
 public:
  explicit BInvoker(BMessage* message = nullptr);
  virtual ~BInvoker();

  // Takes ownership of the message; null means the invoker sends nothing.
  virtual void SetMessage(BMessage* message);
  BMessage* Message() const { return message_.get(); }
  uint32_t Command() const { return message_ ? message_->what : 0; }

  // Where messages go; without a target they go to the invoker's window (or the application).
  virtual status_t SetTarget(const BHandler* handler);
  BHandler* Target() const { return const_cast<BHandler*>(targetHandler_); }

  // Sends a copy of `message` (or of the invoker's own message) to the target.
  virtual status_t Invoke(BMessage* message = nullptr);

 protected:
  // The handler messages go to when no target is set.
  virtual BHandler* DefaultTarget() const { return nullptr; }
  // Adds the fields every message of this invoker carries ("when", "source" and the like).
  virtual void AddInvokeFields(BMessage*) const {}

 private:
  std::unique_ptr<BMessage> message_;
  const BHandler* targetHandler_ = nullptr;
};
