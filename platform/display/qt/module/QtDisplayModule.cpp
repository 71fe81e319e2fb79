// The Qt display as a module of its own, which the program loads only when it opens windows: a
// headless run (a script, a test, a benchmark) never loads Qt and the libraries under it. The
// module's code calls the program's, which the program exports to it.
#include "platform/display/qt/module/QtDisplayModule.h"

#include "platform/display/qt/QtMain.h"

extern "C" int OrvikRunWithQt(int argc, char** argv, std::istream* script,
                              display::ScriptedProgram* program) {
  return RunWithQt(argc, argv, script, *program);
}
