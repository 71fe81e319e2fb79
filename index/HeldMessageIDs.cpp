/*
 * Copies each new Message-ID into its own blocks and indexes a view of that copy, so the caller's
 * buffer need not outlive the call.
 */
#include "index/HeldMessageIDs.h"

#include <algorithm>
#include <cstring>

void HeldMessageIDs::Add(std::string_view id) {
  if (id.empty() || Holds(id)) return;
  if (blockSize_ - blockUsed_ < id.size()) {
    // An ID longer than kBlockBytes gets a block of exactly its size.
    blockSize_ = std::max(kBlockBytes, id.size());
    blocks_.emplace_back(new char[blockSize_]);
    blockUsed_ = 0;
  }
  char* kept = blocks_.back().get() + blockUsed_;
  std::memcpy(kept, id.data(), id.size());
  blockUsed_ += id.size();
  ids_.insert(std::string_view(kept, id.size()));
}
