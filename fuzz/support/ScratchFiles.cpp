/*
 * Gives a process one temporary directory and moves whole files in binary mode.
 */
#include "fuzz/support/ScratchFiles.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

const std::string& ScratchDirectory(const char* tag) {
  // Set up once, so a later call with another `tag` still gets the first directory.
  static const std::string dir = [tag] {
    std::string pattern = std::string("/tmp/orvik-fuzz-") + tag + "-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr) std::abort();
    return std::string(made);
  }();
  return dir;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are flushed before a
  // caller reopens the file.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
