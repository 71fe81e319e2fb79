// The line-oriented text form of windows and controls that the script driver prints. The form is
// documented in the README and kept stable: scripts and tests read it.
#pragma once

#include <string>

#include "platform/display/DisplayState.h"

namespace display {

// A string in double quotes, with \" \\ \n \r \t and \xHH for other control bytes.
std::string Quote(const std::string& text);

// One line naming the window: window "TITLE" id=N frame=L,T,R,B kind [modal] [floating] [hidden].
std::string FormatWindowLine(const WindowState& window);

// The window line, then one line per control, indented two blanks per level. At most
// `maxRows` rows of each list are listed.
std::string FormatWindow(const WindowState& window, int maxRows);

// Lines "row N: "TEXT"" (TEXT: the strings the row drew) for rows first..last of a list.
std::string FormatRows(const ControlState& list, int first, int last, const std::string& indent);

}  // namespace display
