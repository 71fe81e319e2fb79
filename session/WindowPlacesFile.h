// The WindowPlaces file of the data directory: where the windows that remember their place were
// last, one line "NAME LEFT TOP WIDTH HEIGHT" each (whole numbers; NAME has no space), and
// whether a remembered place may be given to a window again.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interface/Rect.h"

inline constexpr char kWindowPlacesFileName[] = "WindowPlaces";

// The places of a WindowPlaces text by window name: its well-formed lines, the last of a name
// winning. A line with another count of fields, a number that is not a whole number, a size not
// above zero or a value beyond any screen is left out.
std::map<std::string, BRect> ParseWindowPlaces(std::string_view text);
// The text that parses back to `places`; names that could not be read back are left out.
std::string FormatWindowPlaces(const std::map<std::string, BRect>& places);

// Whether a window whose smallest size is `minWidth` by `minHeight` may be given `frame`: not
// smaller than that, and with the strip of its title bar on one of `screens` (any place when
// there are none).
bool UsableWindowPlace(BRect frame, float minWidth, float minHeight,
                       const std::vector<BRect>& screens);
