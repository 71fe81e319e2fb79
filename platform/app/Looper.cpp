#include "platform/app/Looper.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "platform/app/AppDefs.h"
#include "platform/kernel/Activity.h"
#include "platform/kernel/ThreadEnd.h"

namespace {

// Never destroyed: looper threads may still be ending while the process exits.
std::mutex& gRegistryMutex = *new std::mutex;
std::unordered_map<uint64_t, BLooper*>& gRegistry = *new std::unordered_map<uint64_t, BLooper*>;
std::atomic<uint64_t> gNextLooperId{1};
std::atomic<thread_id> gNextLooperThreadId{1'000'000};

}  // namespace

BLooper::BLooper(const char* name, int32_t priority)
    : BHandler(name),
      looperId_(gNextLooperId++),
      priority_(priority),
      exitLatch_(std::make_shared<ExitLatch>()) {
  AddHandler(this);
  std::lock_guard<std::mutex> lock(gRegistryMutex);
  gRegistry[looperId_] = this;
}

BLooper::~BLooper() { Unregister(); }

void BLooper::Unregister() {
  std::lock_guard<std::mutex> lock(gRegistryMutex);
  gRegistry.erase(looperId_);
}

bool BLooper::QuitAndWait(uint64_t looperId, bigtime_t timeout) {
  std::shared_ptr<ExitLatch> latch;
  BLooper* idle = nullptr;
  {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    BLooper* looper = LooperForId(looperId);
    if (looper == nullptr) return false;
    if (!looper->running_.load()) {
      gRegistry.erase(looperId);
      idle = looper;
    } else {
      latch = looper->exitLatch_;
      Envelope envelope;
      envelope.quitNow = true;
      // Refused by a looper that is already ending: it is waited for all the same.
      looper->Enqueue(std::move(envelope));
    }
  }
  if (idle != nullptr) {
    if (idle->deleteOnQuit_) delete idle;
    return true;
  }
  std::unique_lock<std::mutex> lock(latch->mutex);
  return latch->done.wait_for(lock, std::chrono::microseconds(timeout),
                              [&] { return latch->ended; });
}

thread_id BLooper::Run() {
  if (running_.exchange(true)) return threadId_;
  // Once the thread runs, a looper that quits at once may delete itself: nothing of it is read
  // here after the start.
  const thread_id id = gNextLooperThreadId++;
  threadId_ = id;
  std::thread([this] {
    std::string shortName = std::string(Name()).substr(0, 15);
    if (!shortName.empty()) pthread_setname_np(pthread_self(), shortName.c_str());
    Loop();
  }).detach();
  return id;
}

void BLooper::Loop() {
  loopThread_ = std::this_thread::get_id();
  running_ = true;
  while (true) {
    Envelope envelope;
    {
      std::unique_lock<std::mutex> lock(queueMutex_);
      queueReady_.wait(lock, [this] { return !queue_.empty(); });
      envelope = std::move(queue_.front());
      queue_.pop_front();
    }
    platform::SetThreadActive(true);
    Lock();
    if (envelope.quitNow) {
      quitting_ = true;
    } else if (envelope.task) {
      envelope.task();
    } else if (envelope.message && !HandlerHasLeft(envelope.handler)) {
      BHandler* target = envelope.handler ? envelope.handler : this;
      currentMessage_ = envelope.message.get();
      if (envelope.message->what == B_QUIT_REQUESTED && target == this) {
        if (QuitRequested()) Quit();
      } else {
        DispatchMessage(envelope.message.get(), target);
      }
      currentMessage_ = nullptr;
    }
    Unlock();
    // The message that ends the loop stays work in hand until the looper is gone, so that a
    // wait for idleness does not end while a closing window is still on the display.
    if (quitting_) break;
    platform::SetThreadActive(false);
    platform::EndActivity();
  }

  // The looper refuses messages from here on, but stays in the registry until it has finished,
  // so that QuitAndWait (the application's, for its windows) waits for a looper already ending.
  DrainQueue();
  Lock();
  LoopEnded();
  Unlock();
  Unregister();
  running_ = false;
  std::shared_ptr<ExitLatch> latch = exitLatch_;
  if (deleteOnQuit_) delete this;
  platform::RunThreadEndHooks();
  {
    std::lock_guard<std::mutex> lock(latch->mutex);
    latch->ended = true;
  }
  latch->done.notify_all();
  platform::SetThreadActive(false);
  platform::EndActivity();
}

void BLooper::DrainQueue() {
  std::deque<Envelope> dropped;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    acceptingMessages_ = false;
    dropped.swap(queue_);
  }
  for (size_t i = 0; i < dropped.size(); ++i) platform::EndActivity();
}

void BLooper::Quit() {
  if (!running_.load()) {
    if (deleteOnQuit_) delete this;
    return;
  }
  if (std::this_thread::get_id() == loopThread_) {
    quitting_ = true;
    return;
  }
  std::shared_ptr<ExitLatch> latch = exitLatch_;
  // Let the looper's thread have the lock it needs to finish.
  while (IsLocked()) Unlock();
  Envelope envelope;
  envelope.quitNow = true;
  Enqueue(std::move(envelope));  // refused when the looper is already ending; wait all the same
  std::unique_lock<std::mutex> lock(latch->mutex);
  latch->done.wait(lock, [&] { return latch->ended; });
}

bool BLooper::QuitRequested() { return true; }

status_t BLooper::PostMessage(uint32_t what) {
  BMessage message(what);
  return PostMessage(&message, nullptr);
}

status_t BLooper::PostMessage(const BMessage* message, BHandler* handler) {
  if (message == nullptr) return B_BAD_VALUE;
  Envelope envelope;
  envelope.message = std::make_unique<BMessage>(*message);
  envelope.handler = handler;
  return Enqueue(std::move(envelope));
}

status_t BLooper::PostTask(std::function<void()> task) {
  Envelope envelope;
  envelope.task = std::move(task);
  return Enqueue(std::move(envelope));
}

status_t BLooper::Enqueue(Envelope envelope) {
  // Notified under the queue's lock: once the lock is released the looper may take a quit
  // request from the queue and delete itself, condition variable and all.
  std::lock_guard<std::mutex> lock(queueMutex_);
  if (!acceptingMessages_) return B_BAD_PORT_ID;
  platform::BeginActivity();
  queue_.push_back(std::move(envelope));
  queueReady_.notify_one();
  return B_OK;
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler) {
  if (handler == nullptr) handler = this;
  handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message) { BHandler::MessageReceived(message); }

bool BLooper::Lock() {
  lock_.lock();
  if (lockCount_++ == 0) owner_ = std::this_thread::get_id();
  return true;
}

// Polls with try_lock: a timed mutex's timed lock is invisible to ThreadSanitizer, which then
// takes the matching unlock for a fault.
status_t BLooper::LockWithTimeout(bigtime_t timeout) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(timeout);
  while (!lock_.try_lock()) {
    if (std::chrono::steady_clock::now() >= deadline) return B_TIMED_OUT;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  if (lockCount_++ == 0) owner_ = std::this_thread::get_id();
  return B_OK;
}

void BLooper::Unlock() {
  if (!IsLocked()) return;
  if (lockCount_ == 1 && !inReleaseHook_) {
    inReleaseHook_ = true;
    WillReleaseLock();
    inReleaseHook_ = false;
  }
  if (--lockCount_ == 0) owner_ = std::thread::id();
  lock_.unlock();
}

bool BLooper::IsLocked() const { return owner_.load() == std::this_thread::get_id(); }

// A message addressed to a handler that has been removed (and perhaps deleted) since is dropped.
bool BLooper::HandlerHasLeft(const BHandler* handler) const {
  return handler != nullptr &&
         std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end();
}

void BLooper::AddHandler(BHandler* handler) {
  if (handler == nullptr) return;
  if (std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end()) {
    handlers_.push_back(handler);
  }
  handler->looper_ = this;
}

bool BLooper::RemoveHandler(BHandler* handler) {
  auto it = std::find(handlers_.begin(), handlers_.end(), handler);
  if (it == handlers_.end() || handler == this) return false;
  handlers_.erase(it);
  handler->looper_ = nullptr;
  return true;
}

BLooper* BLooper::LooperForId(uint64_t looperId) {
  auto it = gRegistry.find(looperId);
  return it == gRegistry.end() ? nullptr : it->second;
}

std::unique_lock<std::mutex> BLooper::LockRegistry() {
  return std::unique_lock<std::mutex>(gRegistryMutex);
}

std::vector<BLooper*> BLooper::AllLoopers() {
  std::vector<BLooper*> loopers;
  for (const auto& [id, looper] : gRegistry) loopers.push_back(looper);
  std::sort(loopers.begin(), loopers.end(),
            [](BLooper* a, BLooper* b) { return a->LooperId() < b->LooperId(); });
  return loopers;
}
