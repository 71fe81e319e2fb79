/*
 * Counts mappings under one mutex, which a Cut keeps locked while it lives.
 */
#include "index/GroupFileMappings.h"

void GroupFileMappings::Begin() {
  std::lock_guard<std::mutex> hold(lock_);
  ++count_;
}

void GroupFileMappings::End() {
  std::lock_guard<std::mutex> hold(lock_);
  if (--count_ == 0) none_.notify_all();
}

GroupFileMappings::Cut::Cut(GroupFileMappings& mappings) : hold_(mappings.lock_) {
  // Waiting releases the mutex, so End can still run.
  mappings.none_.wait(hold_, [&mappings] { return mappings.count_ == 0; });
}
