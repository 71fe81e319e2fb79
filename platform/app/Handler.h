// Something that receives messages in a looper's thread.
#pragma once

#include <string>

class BLooper;
class BMessage;

class BHandler {
 public:
  explicit BHandler(const char* name = nullptr);
  virtual ~BHandler();
  // A looper knows its handlers by address, so a copy would belong to none.
  BHandler(const BHandler&) = delete;
  BHandler& operator=(const BHandler&) = delete;

  virtual void MessageReceived(BMessage* message);

  BLooper* Looper() const { return looper_; }
  const char* Name() const { return name_.c_str(); }
  void SetName(const char* name) { name_ = name ? name : ""; }

 private:
  // Lets AddHandler and RemoveHandler set looper_.
  friend class BLooper;
  std::string name_;
  // Not owned; null before AddHandler and after RemoveHandler.
  BLooper* looper_ = nullptr;
};
