// The Message-IDs of a group file's records, for a fetch that does not know for sure where the
// file's records end on the server (its newest records are gone, or were not found in the
// overview): it goes over articles the file may hold already, and an article whose Message-ID
// the file holds is not appended a second time.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

class HeldMessageIDs {
 public:
  HeldMessageIDs() = default;
  HeldMessageIDs(const HeldMessageIDs&) = delete;
  HeldMessageIDs& operator=(const HeldMessageIDs&) = delete;

  // Whether `id` is held; an empty one never is.
  bool Holds(std::string_view id) const { return !id.empty() && ids_.count(id) != 0; }
  // Holds `id` from now on (an empty one is not kept).
  void Add(std::string_view id);
  size_t Size() const { return ids_.size(); }

 private:
  // The IDs are kept end to end in blocks that never move, so that the set's views stay valid.
  static constexpr size_t kBlockBytes = size_t{1} << 20;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t blockUsed_ = kBlockBytes;
  size_t blockSize_ = kBlockBytes;
  std::unordered_set<std::string_view> ids_;
};
