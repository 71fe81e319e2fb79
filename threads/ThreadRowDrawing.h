// What the two thread list items share: their colours, copying their strings, and reporting the
// row drawn selected to the main window.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/interface/GraphicsDefs.h"

class BView;
class MainView;

namespace thread_rows {

constexpr rgb_color kSelectedBackground{170, 180, 240, 255};
constexpr rgb_color kBackground{255, 255, 255, 255};
constexpr rgb_color kSelectedText{255, 255, 255, 255};
constexpr rgb_color kIndexText{255, 255, 255, 255};
constexpr float kTextLeft = 9;
constexpr float kBaselineAboveBottom = 2;
// The main window's thread list at the window's first size, which the columns are placed for.
constexpr float kFirstListWidth = 430;

// How far right of their first places the columns after the subject lie in `list`: the width it
// has gained over its first one (never less than nothing), all of which the subject takes.
float SubjectColumnGain(const BView* list);
// The subject a row shows with `gain` more pixels for it, in characters `characterWidth` wide:
// `shown` (the subject cut for the first width) when there is no more room or nothing more to
// show, otherwise as much more of `whole` as fits, with ">" at its end when still cut.
std::string SubjectForGain(std::string_view shown, std::string_view whole, float gain,
                           float characterWidth);

// The texts copied one after another, each NUL-terminated, into one block; `copies[i]` is set
// to where text i begins (a text may itself hold a NUL).
std::unique_ptr<char[]> CopyTexts(std::initializer_list<std::string_view> texts, char** copies);
// Tells the main window which record the selected row stands for: the index text's decimal
// value (0 for a blank or other text that is no number).
void ReportSelectedRow(MainView* owner, const char* index);

}  // namespace thread_rows
