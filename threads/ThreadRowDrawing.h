// What the two thread list items share: their colours, copying their strings, and reporting the
// row drawn selected to the main window.
#pragma once

#include <memory>
#include <string_view>

#include "platform/interface/GraphicsDefs.h"

class OrvikWin;

namespace thread_rows {

constexpr rgb_color kSelectedBackground{170, 180, 240, 255};
constexpr rgb_color kBackground{255, 255, 255, 255};
constexpr rgb_color kSelectedText{255, 255, 255, 255};
constexpr rgb_color kIndexText{255, 255, 255, 255};
constexpr float kTextLeft = 9;
constexpr float kBaselineAboveBottom = 2;

// A NUL-terminated copy in its own allocation.
std::unique_ptr<char[]> CopyText(std::string_view text);
// Tells the main window which record the selected row stands for: the index text's decimal
// value (0 for a blank or other text that is no number).
void ReportSelectedRow(OrvikWin* owner, const char* index);

}  // namespace thread_rows
