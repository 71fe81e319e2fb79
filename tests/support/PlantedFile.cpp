#include "tests/support/PlantedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

PlantedFile::PlantedFile(const std::string& path, Planted kind, const std::string& bytes) {
  switch (kind) {
    case Planted::kLink: {
      const std::string target = path + ".target";
      std::ofstream(target, std::ios::binary) << bytes;
      ok_ = symlink(target.c_str(), path.c_str()) == 0;
      break;
    }
    case Planted::kPipe:
      ok_ = mkfifo(path.c_str(), 0600) == 0;
      if (ok_) pipe_ = path;
      bytes_ = bytes;
      break;
    case Planted::kDirectory:
      ok_ = mkdir(path.c_str(), 0700) == 0;
      break;
  }
}

void PlantedFile::Release() {
  if (pipe_.empty()) return;
  // Opening for writing without waiting works only when a reader has the pipe open.
  const int fd = open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  pipe_.clear();
  if (fd < 0) return;
  const ssize_t written = write(fd, bytes_.data(), bytes_.size());
  (void)written;  // a reader that has gone meanwhile needs nothing more
  close(fd);
}

const char* PlantedName(Planted kind) {
  switch (kind) {
    case Planted::kLink:
      return "Link";
    case Planted::kPipe:
      return "Pipe";
    case Planted::kDirectory:
      return "Directory";
  }
  return "";
}
