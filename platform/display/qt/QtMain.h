// Running the program with the Qt display.
#pragma once

#include <iosfwd>

// Runs Orvik in windows. With `script`, reads script commands from it on a thread of its own (the
// headless driver's commands, plus "screenshot WINDOW FILE"), and the script's "start" starts the
// program. Without a display, says how to run Orvik instead and returns 1. Returns the process's
// exit status.
int RunWithQt(int argc, char** argv, std::istream* script);
