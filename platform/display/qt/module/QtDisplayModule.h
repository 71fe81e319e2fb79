// What the Qt display module offers the program that loads it.
#pragma once

#include <iosfwd>

namespace display {
class ScriptedProgram;
}

// The module's file name, and the one function it gives: RunWithQt (platform/display/qt/QtMain.h).
inline constexpr char kQtDisplayModuleName[] = "orvik-qt.so";
inline constexpr char kQtDisplayEntryName[] = "OrvikRunWithQt";
using QtDisplayEntry = int (*)(int argc, char** argv, std::istream* script,
                               display::ScriptedProgram* program);
