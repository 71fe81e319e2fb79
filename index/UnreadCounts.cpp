/*
 * Keeps one remembered unread count per file name, each tied to the file state it was made for. A
 * caller asks Known first; on a miss it takes ChangeMark, counts the file and hands the result to
 * Store. Each change raises the entry's mark, so a count that overlapped one is refused.
 */
#include "index/UnreadCounts.h"

std::optional<uint64_t> UnreadCounts::Known(const std::string& name, const FileState& now) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = entries_.find(name);
  if (it == entries_.end() || !it->second.known || !(it->second.state == now)) return std::nullopt;
  return it->second.count;
}

uint64_t UnreadCounts::ChangeMark(const std::string& name) {
  std::lock_guard<std::mutex> hold(lock_);
  return entries_[name].mark;
}

void UnreadCounts::Store(const std::string& name, uint64_t mark, const FileState& state,
                         uint64_t count) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    Entry& entry = entries_[name];
    // A change written while the file was being counted may or may not be in the count.
    if (entry.mark != mark) return;
    // Raising the mark here too means that of two counts begun at mark 4 the first to finish is
    // kept and the other, finding 5, is dropped.
    entry = Entry{true, count, state, mark + 1};
  }
  Changed();
}

void UnreadCounts::FlagsChanged(const std::string& name, int64_t delta, const FileState& state) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    Entry& entry = entries_[name];
    ++entry.mark;
    // A count of 3 with delta -2 becomes 1; delta -5 would wrap below zero, so the count is
    // forgotten instead.
    if (entry.known && (delta >= 0 || entry.count >= static_cast<uint64_t>(-delta))) {
      entry.count = static_cast<uint64_t>(static_cast<int64_t>(entry.count) + delta);
      entry.state = state;
    } else {
      entry.known = false;
    }
  }
  Changed();
}

void UnreadCounts::AllRead(const std::string& name, const FileState& state) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    Entry& entry = entries_[name];
    entry = Entry{true, 0, state, entry.mark + 1};
  }
  Changed();
}

void UnreadCounts::Appended(const std::string& name, uint64_t oldSize, uint64_t unread,
                            const FileState& state) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    Entry& entry = entries_[name];
    ++entry.mark;
    // Only a count of the file as it was before the append can be carried on.
    if (entry.known && entry.state.size == oldSize) {
      entry.count += unread;
      entry.state = state;
    } else {
      entry.known = false;
    }
  }
  Changed();
}

void UnreadCounts::Forget(const std::string& name) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    Entry& entry = entries_[name];
    // The entry stays, since erasing it would restart its mark at 0 and an old mark could match
    // again.
    ++entry.mark;
    entry.known = false;
  }
  Changed();
}

void UnreadCounts::SetListener(std::function<void()> listener) {
  std::lock_guard<std::mutex> hold(lock_);
  listener_ = std::move(listener);
}

void UnreadCounts::Changed() {
  std::function<void()> listener;
  {
    // The listener is copied and runs after the lock is released: one that calls back into Known
    // would otherwise deadlock.
    std::lock_guard<std::mutex> hold(lock_);
    listener = listener_;
  }
  if (listener) listener();
}
