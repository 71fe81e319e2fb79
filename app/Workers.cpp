#include "app/Workers.h"

#include <optional>

#include "app/OrvikWin.h"
#include "groups/SubscribedGroups.h"
#include "platform/interface/Control.h"

void SetEnabledIfPresent(BControl* control, bool enabled) {
  if (control != nullptr) control->SetEnabled(enabled);
}

bool OrvikWin::StartJob(const NetworkJob& job, int kind) {
  return session_.jobs.Start(job, {CurrentGroupName(), CurrentGroupFileName(), kind}, *this);
}

void newthread1(OrvikWin* window, const JobStart&) {
  window->AquireServer();
  window->PurgeNewsFiles();
  window->PurgeKillFiles();
}

void newthread(OrvikWin* window, const JobStart& start) {
  window->FetchGroup(start.group, start.groupFile);
}

void newthread3(OrvikWin* window, const JobStart& start) {
  window->GroupViewEnabled = false;
  if (std::optional<SubscribedGroups> subscribed =
          SubscribedGroups::Load(OrvikWin::DataDirectory())) {
    for (const SubscribedEntry& entry : subscribed->Entries()) {
      // An entry that names no group file cannot be fetched into one.
      if (entry.fileName.empty()) continue;
      // The group being fetched is the current one, which a reconnection selects again.
      window->SetCurrentGroup(entry.groupName, entry.fileName);
      window->FetchGroup(entry.groupName, entry.fileName);
    }
  }
  window->Lock();
  window->GroupViewEnabled = true;
  window->SetCurrentGroup(start.group, start.groupFile);
  window->Unlock();
}
