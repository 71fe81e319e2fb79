// The texts of the About and Help boxes and how they are styled. The styling is plain code so that
// it can be checked without a display: which spans of a text get which font and colour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interface/Font.h"
#include "platform/interface/GraphicsDefs.h"

class BTextView;

// Orvik has no home page on the web: "Orvik Home" opens the README that comes with it, found
// beside the program that runs: `<prefix>/share/doc/orvik/README.md` for an installed orvik in
// `<prefix>/bin`, the source tree's README.md for one run from its build folder (the parent's,
// or the one beside the program, which a build folder outside the source tree holds as a link
// to it). "" when there is none. `programPath` is the running program's own path.
std::string FindHomeDocument(const std::string& programPath);
// The same for the program running now.
std::string OrvikHomeDocument();

inline constexpr char STR_ABOUT_TITLE[] = "About Orvik";
inline constexpr char STR_HELP_TITLE[] = "Orvik Help";
inline constexpr char STR_HOME_BUTTON[] = "Orvik Home";
inline constexpr char STR_ABOUT_BUTTON[] = "Done.";
// The About and Help texts, lines separated by LF.
extern const char STR_ABOUT[];
extern const char STR_HELP[];

// One styled stretch of a text: bytes [start, end) take the font and the colour.
struct TextSpan {
  int32_t start = 0;
  int32_t end = 0;
  BFont font;
  rgb_color color;
  bool operator==(const TextSpan&) const = default;
};

inline constexpr rgb_color kAboutBlue{0, 0, 150, 255};
inline constexpr rgb_color kAboutRed{160, 0, 0, 255};

// The About text's spans: the first line (plain, size 11, blue); "Version:" (red) and the two
// lines after it (blue); "Download:" (red) and the line after it (blue). A span whose line break
// or word is not in the text is left out.
std::vector<TextSpan> AboutTextRuns(std::string_view text);
// The Help text's spans: its first line only.
std::vector<TextSpan> HelpTextRuns(std::string_view text);
// Styles `view`'s text with the spans.
void ApplyTextRuns(BTextView* view, const std::vector<TextSpan>& spans);
