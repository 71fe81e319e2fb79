// The worker threads that run the main window's long network jobs, and how they are started.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/kernel/OS.h"

class BControl;
class OrvikWin;

// Thread priorities of the workers: the network jobs above the windows, the group list builder
// at normal priority.
inline constexpr int32_t kConnectPriority = 75;
inline constexpr int32_t kHeaderFetchPriority = 76;
inline constexpr int32_t kUpdateAllPriority = 75;
inline constexpr int32_t kGroupListPriority = B_NORMAL_PRIORITY;

// "GetGroups": the start-up and reconnect job. Connects, sets the session up, and finally
// enables the buttons again and clears Lockout and Connecting. `window` is the main window.
int32_t newthread1(void* window);

// "GetHeaders": fetches the headers of the current group, then draws its threads again.
int32_t newthread(void* window);

// "Getallsubd": fetches the headers of every subscribed group in the order of the Subscribed
// file, then puts the group that was current back and draws its threads again.
int32_t newthread3(void* window);

// Enables or disables `control`; nothing when there is none (a window built without it).
void SetEnabledIfPresent(BControl* control, bool enabled);

// Starts `entry` with the main window as argument on a new thread named `name` at `priority`,
// and records it as the window's WorkerThread. When no thread can be started, the controls in
// `disabled` (those the command disabled) are enabled again, Lockout is cleared and the status
// panel says "Error:Can't spawn new thread"; the result is then false. Call with the main
// window locked.
bool StartWorker(OrvikWin* window, thread_func entry, const char* name, int32_t priority,
                 std::initializer_list<BControl*> disabled);
