// A looper: a thread with a message queue and a recursive lock. Messages are handled one at a
// time in the looper's thread, which holds the lock meanwhile; other threads take the lock to
// change what the looper owns. A looper that quits deletes itself in its own thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/app/Handler.h"
#include "platform/app/Message.h"
#include "platform/kernel/OS.h"

class BLooper : public BHandler {
 public:
  explicit BLooper(const char* name = nullptr, int32_t priority = B_NORMAL_PRIORITY);
  ~BLooper() override;

  // Starts the looper's thread and returns at once.
  virtual thread_id Run();

  // Ends the loop and deletes the looper. From the looper's own thread it takes effect after the
  // current message; from another thread it waits until the looper is gone.
  virtual void Quit();

  // Asked when a B_QUIT_REQUESTED message arrives; true lets the looper quit.
  virtual bool QuitRequested();

  status_t PostMessage(uint32_t what);
  status_t PostMessage(const BMessage* message, BHandler* handler = nullptr);

  virtual void DispatchMessage(BMessage* message, BHandler* handler);
  void MessageReceived(BMessage* message) override;

  bool Lock();
  status_t LockWithTimeout(bigtime_t timeout);
  void Unlock();
  // True when the calling thread holds the lock.
  bool IsLocked() const;

  thread_id Thread() const { return threadId_; }
  bool IsRunning() const { return running_.load(); }
  BMessage* CurrentMessage() const { return currentMessage_; }

  void AddHandler(BHandler* handler);
  bool RemoveHandler(BHandler* handler);

  // Kit-internal: runs `task` in the looper's thread with the lock held.
  status_t PostTask(std::function<void()> task);

  // A number that names this looper for as long as it lives, for messengers.
  uint64_t LooperId() const { return looperId_; }

  // The looper with that number, or null. The caller must hold the registry (see LockRegistry).
  static BLooper* LooperForId(uint64_t looperId);
  static std::unique_lock<std::mutex> LockRegistry();
  static std::vector<BLooper*> AllLoopers();  // call with the registry locked

  // Ends the looper with that number without asking it, and waits (up to `timeout`) until it is
  // gone. False when there was no such looper or it did not end in time.
  static bool QuitAndWait(uint64_t looperId, bigtime_t timeout);

 protected:
  // Called with the lock held when its outermost holder is about to release it.
  virtual void WillReleaseLock() {}
  // Called in the looper's thread after the last message, before the looper is deleted.
  virtual void LoopEnded() {}

  // Takes the looper out of the registry, so that messengers no longer reach it. Destructors of
  // derived classes call it first.
  void Unregister();

  // Runs the message loop on the calling thread until the looper quits.
  void Loop();
  // Whether the looper deletes itself once its loop has ended (the application does not).
  void SetDeleteOnQuit(bool deleteOnQuit) { deleteOnQuit_ = deleteOnQuit; }

 private:
  struct Envelope {
    std::unique_ptr<BMessage> message;
    BHandler* handler = nullptr;
    std::function<void()> task;
    bool quitNow = false;
  };
  struct ExitLatch {
    std::mutex mutex;
    std::condition_variable done;
    bool ended = false;
  };

  status_t Enqueue(Envelope envelope);
  bool HandlerHasLeft(const BHandler* handler) const;
  void DrainQueue();

  uint64_t looperId_;
  int32_t priority_;
  std::vector<BHandler*> handlers_;

  std::mutex queueMutex_;
  std::condition_variable queueReady_;
  std::deque<Envelope> queue_;
  bool acceptingMessages_ = true;

  std::recursive_mutex lock_;
  std::atomic<std::thread::id> owner_{};
  int32_t lockCount_ = 0;  // touched only by the owner
  bool inReleaseHook_ = false;

  std::atomic<bool> running_{false};
  bool quitting_ = false;  // looper thread only
  bool deleteOnQuit_ = true;
  std::thread::id loopThread_{};
  thread_id threadId_ = -1;
  BMessage* currentMessage_ = nullptr;
  std::shared_ptr<ExitLatch> exitLatch_;
};
