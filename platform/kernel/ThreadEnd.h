// Work a library needs done on every kit thread before it ends. The kit's threads are detached:
// the process may exit while one is still being torn down, so what a library keeps per thread
// (OpenSSL's error queue, say) is let go here, while the thread still counts as running, and not
// left to the thread's destructors.
#pragma once

namespace platform {

// Adds `hook` to what every ending thread runs; adding the same hook twice adds it once. Add it
// once its library is set up: as the process exits, a thread ending meanwhile finishes its hooks
// before the handlers at exit added before the first hook run (a library's own clean-up), and
// threads that end later run none.
void RunAtThreadEnd(void (*hook)());

// Runs every hook added so far on the calling thread. Called by the kit's threads as they end.
void RunThreadEndHooks();

}  // namespace platform
