/*
 * Hands out copies made under one mutex, which Set holds while it replaces both names.
 */
#include "session/CurrentGroup.h"

std::string CurrentGroup::Name() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return name_;
}

std::string CurrentGroup::FileName() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fileName_;
}

void CurrentGroup::Set(const std::string& group, const std::string& fileName) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The cut counts bytes: a 300-byte group keeps its first 255.
  name_ = group.substr(0, kNameMax);
  fileName_ = fileName.substr(0, kFileNameMax);
}
