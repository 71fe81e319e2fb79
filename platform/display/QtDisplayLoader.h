// Opening the windows: loads the Qt display module that was installed with the program and runs
// the program on it.
#pragma once

#include <iosfwd>

namespace display {
class ScriptedProgram;
}

// Runs `program` on the Qt display (see RunWithQt). The module is looked for where it is
// installed beside the program (../lib/orvik/ from the program's folder), then in the program's
// own folder (a build folder). When it cannot be loaded, says why on `err` and returns 2.
int RunWithQtDisplay(int argc, char** argv, std::istream* script, display::ScriptedProgram& program,
                     std::ostream& err);
