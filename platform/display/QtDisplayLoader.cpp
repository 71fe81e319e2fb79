#include "platform/display/QtDisplayLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "platform/display/qt/module/QtDisplayModule.h"

namespace {

// The folder of the running program, from the kernel's link to it (never from argv[0] or the
// environment, which the caller chooses).
std::string ProgramFolder() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::string();
  const std::string program(path, static_cast<size_t>(length));
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

}  // namespace

int RunWithQtDisplay(int argc, char** argv, std::istream* script, display::ScriptedProgram& program,
                     std::ostream& err) {
  const std::string folder = ProgramFolder();
  if (folder.empty()) {
    err << "orvik: cannot find the program's folder to load the Qt display from\n";
    return 2;
  }
  std::string tried;
  for (const std::string& path :
       {folder + "/../lib/orvik/" + kQtDisplayModuleName, folder + "/" + kQtDisplayModuleName}) {
    if (access(path.c_str(), F_OK) != 0) continue;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      err << "orvik: cannot load the Qt display: " << dlerror() << "\n";
      return 2;
    }
    auto run = reinterpret_cast<QtDisplayEntry>(dlsym(module, kQtDisplayEntryName));
    if (run == nullptr) {
      err << "orvik: " << path << " is not Orvik's Qt display\n";
      return 2;
    }
    // The module stays loaded to the end: its threads and static objects live until exit.
    return run(argc, argv, script, &program);
  }
  err << "orvik: the Qt display (" << kQtDisplayModuleName
      << ") is not installed; run it with --headless\n";
  return 2;
}
