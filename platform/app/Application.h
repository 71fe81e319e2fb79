// The application object: the process's first looper, whose loop runs on the thread that calls
// Run. It asks ReadyToRun when it starts and ends every window when it quits.
#pragma once

#include <string>

#include "platform/app/Looper.h"

class BWindow;

class BApplication : public BLooper {
 public:
  explicit BApplication(const char* signature);
  ~BApplication() override;

  // Runs the loop on the calling thread until the application quits.
  thread_id Run() override;
  void Quit() override;
  // Asks every window in turn whether it may close, closing those that agree; true when all did.
  bool QuitRequested() override;

  virtual void ReadyToRun() {}
  virtual void AboutRequested() {}

  void MessageReceived(BMessage* message) override;
  void DispatchMessage(BMessage* message, BHandler* handler) override;

  const char* Signature() const { return signature_.c_str(); }

  // The windows that exist now, in the order they were made. Call with no window locked.
  static std::vector<BWindow*> Windows();
  // The numbers of the windows that exist now; safe to keep, as a window that has gone is no
  // longer found by its number.
  static std::vector<uint64_t> WindowIds();

 protected:
  void LoopEnded() override;

 private:
  std::string signature_;
};

extern BApplication* be_app;
