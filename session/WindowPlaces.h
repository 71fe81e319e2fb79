// Windows that open where the user last left them: their place and size are kept in the data
// directory's WindowPlaces file (session/WindowPlacesFile.h) under the window's name.
#pragma once

class BWindow;
struct ReaderSession;

// Gives `window` the place and size last remembered under `name`, when there is one that fits
// its size limits and lies on a screen; otherwise the window keeps its own. From then on, the
// window's frame is remembered under `name` when it closes elsewhere or at another size.
void KeepWindowPlace(ReaderSession& session, BWindow* window, const char* name);
