/*
 * Turns the text of remembered window places into rectangles and back, and judges whether a
 * rectangle can still be used. Parsing and formatting apply the same limits on names, sizes and
 * values, so a line that is written can be read again. The screen check is separate, since the
 * screens may differ from those of the last run.
 */
#include "session/WindowPlacesFile.h"

#include <charconv>
#include <cstdint>

namespace {

// Beyond any screen: values past it are no place a window was.
constexpr int64_t kLargestValue = 100000;
// How much of the top strip must lie on a screen for the window to be found and moved.
constexpr float kGraspableWidth = 40;
constexpr float kGraspableHeight = 10;

// from_chars takes a minus sign but no plus sign, and reports overflow as an error. The whole
// field must be used up: "4.5" stops at the point and is refused.
bool ReadNumber(std::string_view field, int64_t* value) {
  if (field.empty()) return false;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), *value);
  return error == std::errc() && end == field.data() + field.size() && *value >= -kLargestValue &&
         *value <= kLargestValue;
}

// Splits at runs of spaces. Collecting stops at a sixth field, which is enough for the caller to
// see that the line does not have five.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t at = 0;
  while (at < line.size() && fields.size() <= 5) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    const size_t end = std::min(line.find(' ', at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

bool PlainName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  // The cast lets bytes above 0x7f through; as a signed char they would be negative and count as
  // control characters.
  for (char c : name) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
  }
  return true;
}

}  // namespace

std::map<std::string, BRect> ParseWindowPlaces(std::string_view text) {
  std::map<std::string, BRect> places;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    const std::vector<std::string_view> fields = Fields(text.substr(0, end));
    // The last line may lack its newline; then end + 1 lies past the text, and the prefix removed
    // must not be longer than the text.
    text.remove_prefix(std::min(end + 1, text.size()));
    int64_t v[4];
    if (fields.size() != 5 || !PlainName(fields[0])) continue;
    bool numbers = true;
    for (int i = 0; i < 4 && numbers; ++i) numbers = ReadNumber(fields[i + 1], &v[i]);
    if (!numbers || v[2] <= 0 || v[3] <= 0) continue;
    const float left = static_cast<float>(v[0]), top = static_cast<float>(v[1]);
    // The file holds a size, the rectangle its edges: "40 50 590 410" becomes left 40, top 50,
    // right 630, bottom 460. Assigning by name lets a later line replace an earlier one.
    places[std::string(fields[0])] =
        BRect(left, top, left + static_cast<float>(v[2]), top + static_cast<float>(v[3]));
  }
  return places;
}

std::string FormatWindowPlaces(const std::map<std::string, BRect>& places) {
  std::string text;
  for (const auto& [name, frame] : places) {
    if (!PlainName(name)) continue;
    const int64_t values[4] = {static_cast<int64_t>(frame.left), static_cast<int64_t>(frame.top),
                               static_cast<int64_t>(frame.Width()),
                               static_cast<int64_t>(frame.Height())};
    std::string line = name;
    // Checked after fractions are cut off, so a width of 0.5 counts as 0 and the line is dropped.
    bool fits = values[2] > 0 && values[3] > 0;
    for (int64_t value : values) {
      fits = fits && value >= -kLargestValue && value <= kLargestValue;
      line += ' ' + std::to_string(value);
    }
    if (fits) text += line + '\n';
  }
  return text;
}

bool UsableWindowPlace(BRect frame, float minWidth, float minHeight,
                       const std::vector<BRect>& screens) {
  if (frame.Width() < minWidth || frame.Height() < minHeight) return false;
  if (screens.empty()) return true;
  for (const BRect& screen : screens) {
    // The overlap in width is negative when the frame lies wholly beside the screen. A frame from
    // -560 to 30 on a screen starting at 0 overlaps by 30, less than the 40 needed; one from -300
    // to 290 overlaps by 290 and passes.
    const float left = std::max(frame.left, screen.left);
    const float right = std::min(frame.right, screen.right);
    const bool topOnScreen =
        frame.top >= screen.top && frame.top + kGraspableHeight <= screen.bottom;
    if (topOnScreen && right - left >= kGraspableWidth) return true;
  }
  return false;
}
