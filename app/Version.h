// The program's version ("1.0b"), as --version, the status panel, the About box and the package
// give it. It is set in one place, ORVIK_VERSION in the top CMakeLists.txt.
#pragma once

#ifndef ORVIK_VERSION
#error "ORVIK_VERSION comes from the build: see the top CMakeLists.txt"
#endif

inline constexpr char kOrvikVersion[] = ORVIK_VERSION;
