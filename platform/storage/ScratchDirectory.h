// A fresh directory under /tmp for one test, removed with everything in it afterwards, with
// plain POSIX helpers to set up and inspect files without going through the storage kit.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class ScratchDirectory {
 public:
  ScratchDirectory() {
    char pattern[] = "/tmp/orvik-storage-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // The directory ("" when it could not be made).
  const std::string& Path() const { return path_; }
  // The path of `name` inside the directory.
  std::string Sub(const std::string& name) const { return path_ + "/" + name; }

  // Writes `content` as the file `name`, replacing any file there.
  bool Write(const std::string& name, const std::string& content) const {
    int fd = open(Sub(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    return close(fd) == 0 && ok;
  }

  // The whole content of the file `name`, or "<missing>" when it cannot be opened.
  std::string Read(const std::string& name) const {
    int fd = open(Sub(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "<missing>";
    std::string content;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, n);
    close(fd);
    return content;
  }

  bool MakeDir(const std::string& name) const { return mkdir(Sub(name).c_str(), 0755) == 0; }
  bool MakeLink(const std::string& name, const std::string& target) const {
    return symlink(target.c_str(), Sub(name).c_str()) == 0;
  }
  bool Exists(const std::string& name) const {
    struct stat st;
    return lstat(Sub(name).c_str(), &st) == 0;
  }

 private:
  std::string path_;
};
