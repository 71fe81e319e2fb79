// Threads are std::threads started on resume_thread and kept in a table by id. Suspension is
// cooperative: a running thread asked to suspend pauses at its next snooze, since a thread stopped
// at an arbitrary point could be holding the allocator's or a window's lock.
#include "platform/kernel/OS.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/kernel/Activity.h"
#include "platform/kernel/ThreadEnd.h"

namespace {

// A record only moves forward: kCreated until resume_thread, then kRunning, then kFinished.
// Suspension is a separate flag, so a suspended thread stays kRunning.
enum class ThreadState { kCreated, kRunning, kFinished };

// Shared between the table, the running thread and its waiters, so a waiter can still read the
// exit value after the thread has removed its entry from gThreads. The fields that change are
// guarded by gThreadsMutex.
struct ThreadRecord {
  thread_func func = nullptr;
  void* data = nullptr;
  std::string name;
  int32_t priority = B_NORMAL_PRIORITY;
  ThreadState state = ThreadState::kCreated;
  bool suspendRequested = false;
  status_t exitValue = 0;
};

// Never destroyed: threads may still be ending while the process exits.
std::mutex& gThreadsMutex = *new std::mutex;
// Signals both a finished thread and a cleared suspend request. Waiters for different threads
// share it, hence notify_all and a predicate on the waiter's own record.
std::condition_variable& gThreadsChanged = *new std::condition_variable;
std::map<thread_id, std::shared_ptr<ThreadRecord>>& gThreads =
    *new std::map<thread_id, std::shared_ptr<ThreadRecord>>;
// Exit values of threads that ended before anyone waited for them, so that wait_for_thread does
// not depend on whether the thread or its waiter got there first. The oldest are forgotten.
std::map<thread_id, status_t>& gExitValues = *new std::map<thread_id, status_t>;
constexpr size_t kKeptExitValues = 256;
// Ids start at 1 and are not reused, which leaves 0 to mean a thread that spawn_thread did not
// create.
thread_id gNextId = 1;
thread_local thread_id tCurrentId = 0;

void ApplyPriority(int32_t priority) {
  if (priority < B_NORMAL_PRIORITY) {
    // On Linux a thread id given to PRIO_PROCESS changes the nice value of that thread alone.
    // B_LOW_PRIORITY (5) gets nice 10; 10 and above stay at the default.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
  }
}

void RunThread(thread_id id, std::shared_ptr<ThreadRecord> record) {
  tCurrentId = id;
  platform::SetThreadActive(true);
  // Linux limits a thread name to 15 characters plus the terminator and rejects longer ones.
  // find_thread still compares the full name.
  std::string shortName = record->name.substr(0, 15);
  pthread_setname_np(pthread_self(), shortName.c_str());
  ApplyPriority(record->priority);
  status_t result = record->func(record->data);
  // The hooks run before the thread is marked finished, so a waiter that returns knows they are
  // done.
  platform::RunThreadEndHooks();
  {
    std::lock_guard<std::mutex> lock(gThreadsMutex);
    record->state = ThreadState::kFinished;
    record->exitValue = result;
    // The entry leaves gThreads and its value enters gExitValues under one lock, so a waiter finds
    // the thread in one of the two.
    gThreads.erase(id);
    gExitValues[id] = result;
    if (gExitValues.size() > kKeptExitValues) gExitValues.erase(gExitValues.begin());
  }
  gThreadsChanged.notify_all();
  platform::EndActivity();
}

// The caller must hold gThreadsMutex.
std::shared_ptr<ThreadRecord> FindRecord(thread_id id) {
  auto it = gThreads.find(id);
  return it == gThreads.end() ? nullptr : it->second;
}

}  // namespace

thread_id spawn_thread(thread_func func, const char* name, int32_t priority, void* data) {
  if (func == nullptr) return B_BAD_VALUE;
  auto record = std::make_shared<ThreadRecord>();
  record->func = func;
  record->data = data;
  record->name = name ? name : "";
  record->priority = priority;
  std::lock_guard<std::mutex> lock(gThreadsMutex);
  if (gNextId == INT32_MAX) return B_NO_MORE_THREADS;
  thread_id id = gNextId++;
  gThreads[id] = record;
  return id;
}

status_t resume_thread(thread_id thread) {
  std::shared_ptr<ThreadRecord> record;
  {
    std::lock_guard<std::mutex> lock(gThreadsMutex);
    record = FindRecord(thread);
    if (!record) return B_BAD_THREAD_ID;
    if (record->state == ThreadState::kRunning) {
      record->suspendRequested = false;
      gThreadsChanged.notify_all();
      return B_OK;
    }
    record->state = ThreadState::kRunning;
  }
  // Counted before the thread exists, so that WaitUntilIdle cannot see an idle moment between this
  // call and the thread's first instruction. RunThread ends the activity; if no thread could be
  // started, the handler below does.
  platform::BeginActivity();
  try {
    // Detached because waiting goes through the record and gThreadsChanged, not through join.
    std::thread(RunThread, thread, record).detach();
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> lock(gThreadsMutex);
    gThreads.erase(thread);
    platform::EndActivity();
    return B_NO_MORE_THREADS;
  }
  return B_OK;
}

status_t suspend_thread(thread_id thread) {
  std::lock_guard<std::mutex> lock(gThreadsMutex);
  auto record = FindRecord(thread);
  if (!record) return B_BAD_THREAD_ID;
  // For a thread still in kCreated nothing is recorded; it is not running anyway, and
  // resume_thread will start it normally.
  if (record->state == ThreadState::kRunning) record->suspendRequested = true;
  return B_OK;
}

status_t wait_for_thread(thread_id thread, status_t* exitValue) {
  std::unique_lock<std::mutex> lock(gThreadsMutex);
  auto record = FindRecord(thread);
  if (!record) {
    auto ended = gExitValues.find(thread);
    if (ended == gExitValues.end()) return B_BAD_THREAD_ID;
    if (exitValue) *exitValue = ended->second;
    gExitValues.erase(ended);
    return B_OK;
  }
  if (record->state == ThreadState::kCreated) return B_BAD_THREAD_STATE;
  // The local shared_ptr keeps the record alive here, since RunThread erases the table entry
  // before it notifies.
  gThreadsChanged.wait(lock, [&] { return record->state == ThreadState::kFinished; });
  if (exitValue) *exitValue = record->exitValue;
  // Drops the stored copy, so a later call for the same id gets B_BAD_THREAD_ID.
  gExitValues.erase(thread);
  return B_OK;
}

status_t snooze(bigtime_t microseconds) {
  if (microseconds > 0) std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
  // A thread not made by spawn_thread has no record and cannot be suspended, so it only sleeps.
  if (tCurrentId == 0) return B_OK;
  std::unique_lock<std::mutex> lock(gThreadsMutex);
  auto record = FindRecord(tCurrentId);
  if (record && record->suspendRequested) {
    // The wait releases gThreadsMutex, which resume_thread needs in order to clear the flag.
    gThreadsChanged.wait(lock, [&] { return !record->suspendRequested; });
  }
  return B_OK;
}

bigtime_t system_time() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

thread_id find_thread(const char* name) {
  if (name == nullptr) return tCurrentId;
  std::lock_guard<std::mutex> lock(gThreadsMutex);
  // The map is ordered by id, so among threads with the same name the one spawned first is found.
  // Threads not yet resumed are found too.
  for (const auto& [id, record] : gThreads) {
    if (record->name == name) return id;
  }
  return B_BAD_THREAD_ID;
}
