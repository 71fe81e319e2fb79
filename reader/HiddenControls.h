// Characters that change how the text around them is drawn without being seen themselves: the
// bidirectional embeddings, overrides, isolates and marks (U+202A-202E, U+2066-2069, U+200E,
// U+200F), which can draw "\u202Egnp.sh" as "hs.png", and the C0 and C1 control characters
// and DEL, which start terminal escape sequences. Text from an article passes through here
// before it is shown or becomes a file name.
#pragma once

#include <string>
#include <string_view>

// `text` (UTF-8) as a view shows it: each bidirectional control written out as "<U+202E>", the
// other control characters but tab and line feed left out. Bytes that are not UTF-8 stay as they
// are.
std::string VisibleText(std::string text);

// `name` (UTF-8) fit to become a file name: every bidirectional control and control character
// left out. Bytes that are not UTF-8 stay as they are.
std::string WithoutHiddenControls(std::string_view name);
