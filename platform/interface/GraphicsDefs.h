// Colours.
#pragma once

#include <cstdint>

struct rgb_color {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 255;
  bool operator==(const rgb_color&) const = default;
};

inline rgb_color make_color(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255) {
  return rgb_color{red, green, blue, alpha};
}

enum color_which { B_PANEL_BACKGROUND_COLOR, B_MENU_BACKGROUND_COLOR, B_WINDOW_TAB_COLOR };

// The system's colour for a part of the interface.
rgb_color ui_color(color_which which);
