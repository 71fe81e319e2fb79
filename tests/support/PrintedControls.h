// Reading what the script driver's `print` shows of a window's controls.
#pragma once

#include <string>

// The text of the control line that starts with `start` (after its indent) in `printed`, or ""
// when none does.
std::string ControlLine(const std::string& printed, const std::string& start);
