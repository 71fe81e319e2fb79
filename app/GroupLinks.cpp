// What the group windows ask of the main window (session/MainView.h): a network job of theirs
// run as the main window's own.
#include "app/OrvikWin.h"

bool OrvikWin::StartSessionJob(const NetworkJob& job) {
  if (!Lock()) return false;
  const bool started = StartJob(job);
  Unlock();
  return started;
}
