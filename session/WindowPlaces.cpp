#include "session/WindowPlaces.h"

#include <mutex>
#include <string>

#include "platform/display/Backend.h"
#include "platform/interface/Window.h"
#include "platform/storage/AtomicFile.h"
#include "session/ReaderSession.h"
#include "session/WindowPlacesFile.h"

namespace {

// A few windows' lines; anything much larger is not the program's file.
constexpr size_t kMaxPlacesBytes = 64 * 1024;

// The windows close in their own threads; each rewrite reads the others' lines first.
std::mutex placesMutex;

// The places of the file, never read through a link; none when it is missing or no plain file.
std::map<std::string, BRect> ReadPlaces(const DataDirectory& data) {
  std::string text;
  if (ReadDataFile(data.Path(kWindowPlacesFileName), kMaxPlacesBytes, &text) !=
      DataFileRead::kRead) {
    return {};
  }
  return ParseWindowPlaces(text);
}

// Rewrites the file with `frame` for `name`, the other windows' lines kept. A window may close
// after the main window and its session have gone, so this takes the data directory only; a
// place that could not be written is only a place forgotten.
void Remember(const DataDirectory& data, const std::string& name, BRect frame) {
  std::lock_guard<std::mutex> lock(placesMutex);
  std::map<std::string, BRect> places = ReadPlaces(data);
  auto known = places.find(name);
  if (known != places.end() && known->second == frame) return;
  places[name] = frame;
  WriteFileAtomically(data.Path(kWindowPlacesFileName), FormatWindowPlaces(places), 0644, nullptr);
}

}  // namespace

void KeepWindowPlace(ReaderSession& session, BWindow* window, const char* name) {
  std::map<std::string, BRect> places;
  {
    std::lock_guard<std::mutex> lock(placesMutex);
    places = ReadPlaces(session.data);
  }
  auto known = places.find(name);
  if (known != places.end()) {
    float minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
    window->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
    std::vector<BRect> screens;
    if (display::Backend* backend = display::CurrentBackend()) screens = backend->ScreenFrames();
    const BRect frame = known->second;
    if (UsableWindowPlace(frame, minWidth, minHeight, screens) && frame.Width() <= maxWidth &&
        frame.Height() <= maxHeight) {
      window->MoveTo(frame.left, frame.top);
      window->ResizeTo(frame.Width(), frame.Height());
    }
  }
  // A window closed where it opened leaves the file as it is (or leaves none).
  window->WhenClosed(
      [data = session.data, key = std::string(name), opened = window->Frame()](BRect frame) {
        if (frame != opened) Remember(data, key, frame);
      });
}
