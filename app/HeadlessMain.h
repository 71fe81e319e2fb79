// Running the program on the headless display, driven by a script.
#pragma once

#include <iosfwd>

class AppRunner;

// Runs the script from `in`, answering on `out`; the script's "start" command starts Orvik
// (`program`). Returns the process's exit status.
int RunHeadless(AppRunner& program, std::istream& in, std::ostream& out);
