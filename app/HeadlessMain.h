// Running the program on the headless display, driven by a script.
#pragma once

#include <iosfwd>

// Runs the script from `in`, answering on `out`; the script's "start" command starts Orvik.
// Returns the process's exit status.
int RunHeadless(std::istream& in, std::ostream& out);
