#include "app/Workers.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "groups/Subscriptions.h"

#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "platform/interface/Button.h"
#include "platform/interface/CheckBox.h"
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

  // Still to come here: expired records are purged from the group files (PurgeNewsFiles).
  window->PurgeKillFiles();

  window->Lock();
  SetEnabledIfPresent(window->UpdateGroupButton, true);
  SetEnabledIfPresent(window->UpdateAllButton, true);
  SetEnabledIfPresent(window->NewArticleButton, true);
  window->Lockout = false;
  window->Connecting = false;
  window->Unlock();
  return 0;
}

namespace {

// Copies `text` into a fixed buffer of the main window, cut to fit.
template <size_t N>
void CopyInto(char (&buffer)[N], const std::string& text) {
  std::strncpy(buffer, text.c_str(), N - 1);
  buffer[N - 1] = '\0';
}

// After a header fetch: the controls back, the threads drawn again, the job over.
void FinishHeaderFetch(OrvikWin* window) {
  SetEnabledIfPresent(window->UpdateGroupButton, true);
  SetEnabledIfPresent(window->UpdateAllButton, true);
  SetEnabledIfPresent(window->NewArticleButton, true);
  SetEnabledIfPresent(window->UnreadCheck, true);
  window->ThreadViewWin();
  window->Lockout = false;
}

}  // namespace

int32_t newthread(void* data) {
  OrvikWin* window = static_cast<OrvikWin*>(data);
  window->Lock();
  const std::string group = window->CurrentGroup;
  window->Unlock();

  window->GetGroup(group.c_str());

  window->Lock();
  FinishHeaderFetch(window);
  window->Unlock();
  return 0;
}

int32_t newthread3(void* data) {
  OrvikWin* window = static_cast<OrvikWin*>(data);
  window->GroupViewEnabled = false;
  window->Lock();
  const std::string keptGroup = window->CurrentGroup;
  const std::string keptFile = window->CurrentGroupFile;
  window->Unlock();

  std::ifstream in(OrvikWin::DataPath(kSubscribedFileName), std::ios::binary);
  if (in) {
    std::ostringstream text;
    text << in.rdbuf();
    for (const SubscribedEntry& entry : ParseSubscribed(text.str())) {
      // An entry that names no plain group file cannot be fetched into one.
      if (entry.fileName.empty()) continue;
      window->Lock();
      CopyInto(window->CurrentGroup, entry.groupName);
      CopyInto(window->CurrentGroupFile, entry.fileName);
      window->Unlock();
      window->GetGroup(entry.groupName.c_str());
    }
  }

  window->Lock();
  window->GroupViewEnabled = true;
  CopyInto(window->CurrentGroup, keptGroup);
  CopyInto(window->CurrentGroupFile, keptFile);
  FinishHeaderFetch(window);
  window->Unlock();
  return 0;
}
