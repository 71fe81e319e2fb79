// A reference to an entry of the file system, as carried in messages (for example the files chosen
// in an open-file panel).
#pragma once

#include <string>

struct entry_ref {
  entry_ref() = default;
  explicit entry_ref(std::string path) : path(std::move(path)) {}

  // The entry's last path component.
  std::string Name() const;

  bool operator==(const entry_ref& other) const = default;

  std::string path;  // absolute path
};
