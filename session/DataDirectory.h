// The data directory of a session: the folder every file of the reader's state lives in.
#pragma once

#include <string>
#include <string_view>

class DataDirectory {
 public:
  explicit DataDirectory(std::string root) : root_(std::move(root)) {}

  const std::string& Root() const { return root_; }
  // The path of the file `name` in it.
  std::string Path(std::string_view name) const { return root_ + "/" + std::string(name); }

 private:
  std::string root_;
};
