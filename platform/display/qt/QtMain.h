// Running the program with the Qt display.
#pragma once

#include <iosfwd>

namespace display {
class ScriptedProgram;
}

// Runs `program` in windows. With `script`, reads script commands from it on a thread of its own
// (the headless driver's commands, the program's own, plus "screenshot WINDOW FILE"), and the
// script's "start" starts the program; without one the program starts at once. Without a
// display, says how to run Orvik instead and returns 1. Returns the process's exit status.
int RunWithQt(int argc, char** argv, std::istream* script, display::ScriptedProgram& program);
