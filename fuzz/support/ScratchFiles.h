// Files for the harnesses that go through the program's own file code: one scratch directory
// per harness process, and whole-file reading and writing in it.
#pragma once

#include <string>
#include <string_view>

// A directory of its own under /dev/shm (or /tmp when there is none), made on the first call
// (`tag` names it).
const std::string& ScratchDirectory(const char* tag);
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, std::string_view bytes);
