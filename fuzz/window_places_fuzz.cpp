// The WindowPlaces file, whatever it holds: every place read from it has a named window and a
// size above zero, writes back as a file that reads back as the same places and writes back
// byte for byte the same, and is judged usable or not without fault on a screen.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "session/WindowPlacesFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::map<std::string, BRect> places = ParseWindowPlaces(input);
  FUZZ_CHECK(places.size() <= size / 10 + 1);
  const std::vector<BRect> screens = {BRect(0, 0, 1919, 1079), BRect(1920, 0, 3199, 1023)};
  for (const auto& [name, frame] : places) {
    FUZZ_CHECK(!name.empty() && name.find_first_of(" \n") == std::string::npos);
    FUZZ_CHECK(frame.Width() > 0 && frame.Height() > 0);
    const bool usable = UsableWindowPlace(frame, 590, 410, screens);
    FUZZ_CHECK(!usable || (frame.Width() >= 590 && frame.Height() >= 410));
    FUZZ_CHECK(!usable || (frame.top >= 0 && frame.top < 1080 && frame.right > 0));
  }
  const std::string written = FormatWindowPlaces(places);
  FUZZ_CHECK(ParseWindowPlaces(written) == places);
  FUZZ_CHECK(FormatWindowPlaces(ParseWindowPlaces(written)) == written);
  return 0;
}
