// Tracks whether the program has work in hand: messages queued or being handled, running worker
// threads. The headless driver and the tests wait on it to know that the program is idle. A thread
// waiting for the user (an alert without an answer) does not count as busy.
#pragma once

#include <cstdint>

namespace platform {

void BeginActivity();
void EndActivity();

// Waits until no activity remains; false when the time limit passed first.
bool WaitUntilIdle(int64_t timeoutMicros);

// Whether the calling thread's work is counted as activity now (a looper handling a message, a
// worker thread). Set by the kit; a thread about to wait for the user ends its activity meanwhile.
void SetThreadActive(bool active);
bool ThreadIsActive();

// Number of activities in progress (for diagnostics).
int64_t ActivityCount();

}  // namespace platform
