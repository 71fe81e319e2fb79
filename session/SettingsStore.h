// The user's settings as the session keeps them. Dialogs change them from their own threads
// while jobs read them on theirs: every read is a copy and every change is made under the store's
// own lock.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "config/SettingsFile.h"

class SettingsStore {
 public:
  // A copy of the settings as they are now.
  SettingsRecord Get() const;
  // Replaces every setting.
  void Set(SettingsRecord record);
  // Changes the settings with `change`, called under the lock (it must not call the store).
  void Update(const std::function<void(SettingsRecord&)>& change);
  // The news server's name as the user gave it ("host", "host:port", "nntps://host").
  std::string ServerName() const;

 private:
  mutable std::mutex mutex_;
  SettingsRecord record_;
};
