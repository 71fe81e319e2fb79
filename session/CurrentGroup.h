// The group the user works in and its group file's name. The window's thread changes it, and so
// does "Update All" as it goes from group to group; other threads read it as values.
#pragma once

#include <mutex>
#include <string>

class CurrentGroup {
 public:
  // Longest group name and group file name kept; longer ones are cut.
  static constexpr size_t kNameMax = 255;
  static constexpr size_t kFileNameMax = 39;

  std::string Name() const;
  std::string FileName() const;
  void Set(const std::string& group, const std::string& fileName);

 private:
  mutable std::mutex mutex_;
  std::string name_;
  std::string fileName_;
};
