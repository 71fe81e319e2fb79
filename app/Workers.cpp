#include "app/Workers.h"

#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "platform/interface/Button.h"
#include "platform/interface/Control.h"

void SetEnabledIfPresent(BControl* control, bool enabled) {
  if (control != nullptr) control->SetEnabled(enabled);
}

bool StartWorker(OrvikWin* window, thread_func entry, const char* name, int32_t priority,
                 std::initializer_list<BControl*> disabled) {
  thread_id worker = spawn_thread(entry, name, priority, window);
  if (worker >= 0) {
    // Recorded before it runs, so that closing the window is refused from the first moment.
    window->WorkerThread = worker;
    if (resume_thread(worker) == B_OK) return true;
  }
  for (BControl* control : disabled) SetEnabledIfPresent(control, true);
  window->Lockout = false;
  window->StatusPanel->NSStat(2, "Error:Can't spawn new thread");
  return false;
}

int32_t newthread1(void* data) {
  OrvikWin* window = static_cast<OrvikWin*>(data);
  window->Lock();
  window->Connecting = true;
  window->Unlock();

  window->AquireServer();

  // Still to come here, once group files and kill files exist: expired records are purged from
  // the group files (PurgeNewsFiles) and expired entries from the kill file (PurgeKillFiles).

  window->Lock();
  SetEnabledIfPresent(window->UpdateGroupButton, true);
  SetEnabledIfPresent(window->UpdateAllButton, true);
  SetEnabledIfPresent(window->NewArticleButton, true);
  window->Lockout = false;
  window->Connecting = false;
  window->Unlock();
  return 0;
}
