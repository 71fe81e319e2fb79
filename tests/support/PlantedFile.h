// Something other than a regular file planted at the name of a data file, as a hostile or
// careless hand may leave it: a symbolic link to a file that holds chosen bytes, a named pipe
// without a writer, or a directory. A reader that does not refuse such a name takes the bytes,
// or waits on the pipe for good; Release then writes the bytes into the pipe for a reader
// waiting there and ends them, so that a test can tell a waiting reader from a quick one and
// then let it go.
#pragma once

#include <ostream>
#include <string>

enum class Planted { kLink, kPipe, kDirectory };

class PlantedFile {
 public:
  // Plants `kind` at `path`. A link points to `path` + ".target", which holds `bytes`.
  PlantedFile(const std::string& path, Planted kind, const std::string& bytes);
  // Releases a reader of the pipe; whatever was planted stays.
  ~PlantedFile() { Release(); }
  PlantedFile(const PlantedFile&) = delete;
  PlantedFile& operator=(const PlantedFile&) = delete;

  // Whether the planting worked.
  bool Ok() const { return ok_; }
  // A reader waiting on the pipe (to open it, or to read) gets the bytes and their end.
  void Release();

 private:
  bool ok_ = false;
  std::string pipe_;  // the pipe's path, until released
  std::string bytes_;
};

// The name of `kind` for test names.
const char* PlantedName(Planted kind);
inline void PrintTo(Planted kind, std::ostream* out) { *out << PlantedName(kind); }
