/*
 * Holds one shared, read-only picture per window id behind a single mutex, and hands out shared
 * pointers, so a picture a reader holds outlives its replacement or removal here.
 */
#include "platform/display/PictureStore.h"

namespace display {

void PictureStore::Put(std::shared_ptr<const WindowState> state) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& slot = pictures_[state->id];
  // An equal version is dropped too: with 5 kept, a late 4 or second 5 changes nothing, while 6
  // replaces it.
  if (!slot || slot->version < state->version) slot = std::move(state);
}

void PictureStore::Remove(uint64_t windowId) {
  std::lock_guard<std::mutex> lock(mutex_);
  pictures_.erase(windowId);
}

std::vector<std::shared_ptr<const WindowState>> PictureStore::All() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::shared_ptr<const WindowState>> windows;
  for (const auto& [id, state] : pictures_) windows.push_back(state);
  return windows;
}

std::shared_ptr<const WindowState> PictureStore::Get(uint64_t windowId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = pictures_.find(windowId);
  return found == pictures_.end() ? nullptr : found->second;
}

std::shared_ptr<const WindowState> PictureStore::Find(const std::string& title, int index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [id, state] : pictures_) {
    // The && lets only title matches count index down: 1 skips the first match and returns the
    // second.
    if (state->title == title && index-- == 0) return state;
  }
  return nullptr;
}

}  // namespace display
