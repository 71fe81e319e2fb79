/*
 * Guards the one settings record with a mutex, held for each copy out, replacement or change.
 */
#include "session/SettingsStore.h"

SettingsRecord SettingsStore::Get() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return record_;
}

void SettingsStore::Set(SettingsRecord record) {
  std::lock_guard<std::mutex> lock(mutex_);
  record_ = std::move(record);
}

// Reading and writing back under one lock loses no other thread's change, as Get followed by Set
// could.
void SettingsStore::Update(const std::function<void(SettingsRecord&)>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  change(record_);
}

std::string SettingsStore::ServerName() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return record_.NewsServer;
}
