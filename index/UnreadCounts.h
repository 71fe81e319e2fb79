// The unread count of each group file, remembered so that it is not counted again after every
// change: the store's marking and appending functions bring it up to date as they write, and a
// file changed in any other way (replaced, cut, written by someone else) is counted again, once.
// Safe from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class UnreadCounts {
 public:
  // What a file is like now: a count is taken only for the file it was made for.
  struct FileState {
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modified = 0;  // nanoseconds
    bool operator==(const FileState&) const = default;
  };

  // The count of `name` when it is known for the file as it is now (`now`).
  std::optional<uint64_t> Known(const std::string& name, const FileState& now) const;
  // Before counting a file again: the mark that Store compares.
  uint64_t ChangeMark(const std::string& name);
  // Keeps the count of a file counted in `state`, unless it was changed since ChangeMark.
  void Store(const std::string& name, uint64_t mark, const FileState& state, uint64_t count);

  // The store changed flags in place, `delta` unread records in all; `state` is the file after.
  void FlagsChanged(const std::string& name, int64_t delta, const FileState& state);
  // Every record of the file is read now.
  void AllRead(const std::string& name, const FileState& state);
  // Records were appended from `oldSize` on, `unread` of them unread.
  void Appended(const std::string& name, uint64_t oldSize, uint64_t unread, const FileState& state);
  // The file was replaced or removed: counted again when next asked.
  void Forget(const std::string& name);

  // Called (from the thread that changed a count, no lock held) after any count changed.
  void SetListener(std::function<void()> listener);

 private:
  struct Entry {
    bool known = false;
    uint64_t count = 0;
    FileState state;
    uint64_t mark = 0;
  };
  void Changed();

  mutable std::mutex lock_;
  std::map<std::string, Entry> entries_;
  std::function<void()> listener_;
};
