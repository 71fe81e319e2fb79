// A safe address of a handler in a looper: sending to a looper that has gone fails instead of
// touching freed memory.
#pragma once

#include <cstdint>

#include "platform/kernel/OS.h"

class BHandler;
class BLooper;
class BMessage;

class BMessenger {
 public:
  BMessenger() = default;
  // Addresses `handler` in its looper, or `looper` itself when handler is null.
  explicit BMessenger(const BHandler* handler, const BLooper* looper = nullptr);

  bool IsValid() const;
  status_t SendMessage(uint32_t what) const;
  status_t SendMessage(const BMessage* message) const;

 private:
  uint64_t looperId_ = 0;
  const BHandler* handler_ = nullptr;
};
