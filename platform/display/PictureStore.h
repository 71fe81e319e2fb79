// The newest picture of every open window, as a display keeps it for scripts and tests. Pictures
// of one window may be handed over from different threads; the one with the highest version wins.
// Safe to use from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/display/DisplayState.h"

namespace display {

class PictureStore {
 public:
  // Keeps `state` unless a newer picture of the same window is already kept.
  void Put(std::shared_ptr<const WindowState> state);
  // Forgets the window's picture.
  void Remove(uint64_t windowId);

  // The kept pictures, oldest window first.
  std::vector<std::shared_ptr<const WindowState>> All() const;
  // The window's picture, or null.
  std::shared_ptr<const WindowState> Get(uint64_t windowId) const;
  // The index'th kept window with that title, oldest first, or null.
  std::shared_ptr<const WindowState> Find(const std::string& title, int index) const;

 private:
  mutable std::mutex mutex_;
  std::map<uint64_t, std::shared_ptr<const WindowState>> pictures_;  // ids grow with age
};

}  // namespace display
