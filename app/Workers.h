// The main window's network jobs, each stated once: its worker's name and priority, the controls
// it disables while it runs, its body and what its finish does. OrvikWin::StartJob hands any of
// them to the session's job runner (session/JobRunner.h), which runs the body and then the finish.
#pragma once

#include <cstdint>

#include "platform/kernel/OS.h"
#include "session/JobRunner.h"

class BControl;
class OrvikWin;

// Thread priorities of the workers: the network jobs above the windows, the group list builder
// at normal priority.
inline constexpr int32_t kConnectPriority = 75;
inline constexpr int32_t kHeaderFetchPriority = 76;
inline constexpr int32_t kUpdateAllPriority = 75;
inline constexpr int32_t kGroupListPriority = B_NORMAL_PRIORITY;

// "GetGroups": the start-up and reconnect job. Connects and sets the session up, then purges.
void newthread1(OrvikWin* window, const JobStart& start);
// "GetHeaders": fetches the headers of the group that was current when it started.
void newthread(OrvikWin* window, const JobStart& start);
// "Getallsubd": fetches the headers of every subscribed group in the order of the Subscribed
// file, each as the current group, then puts the group that was current back.
void newthread3(OrvikWin* window, const JobStart& start);

// "GetGlist": builds the groups control window over the full group list and shows it
// (groups/GroupControl.cpp).
void newthread2(OrvikWin* window, const JobStart& start);

// "GetHeaders" after a rebuild: puts the current group's file in the state of the rebuild kind
// `start.kind`, draws the thread list again and fetches the group's headers
// (index/RebuildJobs.cpp).
void newthreadFix(OrvikWin* window, const JobStart& start);

// The controls that every header fetch disables.
inline constexpr unsigned kHeaderFetchControls =
    kUpdateGroupControl | kUpdateAllControl | kNewArticleControl | kUnreadCheckControl;

inline constexpr NetworkJob kStartupJob{
    .workerName = "GetGroups",
    .priority = kConnectPriority,
    .disables = kUpdateGroupControl | kUpdateAllControl | kNewArticleControl,
    .connects = true,
    .body = newthread1,
};
inline constexpr NetworkJob kUpdateGroupJob{
    .workerName = "GetHeaders",
    .priority = kHeaderFetchPriority,
    .disables = kHeaderFetchControls,
    .redrawsThreads = true,
    .body = newthread,
};
inline constexpr NetworkJob kUpdateAllJob{
    .workerName = "Getallsubd",
    .priority = kUpdateAllPriority,
    .disables = kHeaderFetchControls,
    .redrawsThreads = true,
    .body = newthread3,
};
// Every kind of rebuild; StartJob hands the job the kind.
inline constexpr NetworkJob kRebuildJob{
    .workerName = "GetHeaders",
    .priority = kHeaderFetchPriority,
    .disables = kHeaderFetchControls,
    .redrawsThreads = true,
    .body = newthreadFix,
};
inline constexpr NetworkJob kGroupListJob{
    .workerName = "GetGlist",
    .priority = kGroupListPriority,
    .disables = kUpdateGroupControl | kUpdateAllControl | kNewArticleControl,
    .body = newthread2,
    .exclusive = false,
};

// Enables or disables `control`; nothing when there is none (a window built without it).
void SetEnabledIfPresent(BControl* control, bool enabled);
