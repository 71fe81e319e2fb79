// Threads, time and status codes of the toolkit layer, in the names the program uses.
#pragma once

#include <cstdint>

using status_t = int32_t;
using thread_id = int32_t;
using bigtime_t = int64_t;  // microseconds

constexpr status_t B_OK = 0;
constexpr status_t B_ERROR = -1;
constexpr status_t B_BAD_VALUE = -2;
constexpr status_t B_BAD_THREAD_ID = -3;
constexpr status_t B_BAD_THREAD_STATE = -4;
constexpr status_t B_NO_MORE_THREADS = -5;
constexpr status_t B_TIMED_OUT = -6;
constexpr status_t B_WOULD_BLOCK = -7;
constexpr status_t B_ENTRY_NOT_FOUND = -8;
constexpr status_t B_BAD_PORT_ID = -9;

constexpr int32_t B_LOW_PRIORITY = 5;
constexpr int32_t B_NORMAL_PRIORITY = 10;
constexpr int32_t B_DISPLAY_PRIORITY = 15;
constexpr int32_t B_URGENT_DISPLAY_PRIORITY = 20;

using thread_func = int32_t (*)(void* data);

// Creates a thread in the suspended state; it starts running at resume_thread. Returns its id
// (positive) or B_NO_MORE_THREADS. Priorities follow the original scale (10 normal, 15-20 window
// threads); threads below normal priority run with a higher nice value, the rest at the default.
thread_id spawn_thread(thread_func func, const char* name, int32_t priority, void* data);

// Starts a spawned thread, or lets a suspended one continue.
status_t resume_thread(thread_id thread);

// Asks a thread to stop. B_OK when the thread exists (not yet started, or running: it then pauses
// at its next snooze), B_BAD_THREAD_ID when no such thread exists any more.
status_t suspend_thread(thread_id thread);

// Waits until the thread has finished and stores its return value (also when it finished before
// the call). B_BAD_THREAD_STATE for a thread not yet resumed, B_BAD_THREAD_ID for an unknown one.
status_t wait_for_thread(thread_id thread, status_t* exitValue);

// Sleeps for the given time; a thread asked to suspend pauses here until it is resumed.
status_t snooze(bigtime_t microseconds);

// Microseconds since an arbitrary fixed point (monotonic).
bigtime_t system_time();

// The calling thread's id (0 for threads that spawn_thread did not create).
thread_id find_thread(const char* name);
