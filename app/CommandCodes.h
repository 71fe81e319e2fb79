// The four-character command codes that the main window's menus, buttons and lists send.
#pragma once

#include "platform/app/AppDefs.h"

constexpr uint32_t kMget = FourCharCode("Mget");  // start-up job
constexpr uint32_t kMcrq = FourCharCode("Mcrq");  // (Re)Connect
constexpr uint32_t kMugg = FourCharCode("Mugg");  // Update Group
constexpr uint32_t kMuga = FourCharCode("Muga");  // Update All
constexpr uint32_t kMgls = FourCharCode("Mgls");  // Groups control
constexpr uint32_t kMgch = FourCharCode("Mgch");  // subscribed group selected
constexpr uint32_t kMbvw = FourCharCode("Mbvw");  // Messages
constexpr uint32_t kMvur = FourCharCode("Mvur");  // View Unread Only
constexpr uint32_t kMvtn = FourCharCode("Mvtn");  // thread list row invoked
constexpr uint32_t kMsnt = FourCharCode("Msnt");  // Sent
constexpr uint32_t kMkpt = FourCharCode("Mkpt");  // Kept
constexpr uint32_t kMnew = FourCharCode("Mnew");  // New Article
constexpr uint32_t kMnml = FourCharCode("Mnml");  // New Email
constexpr uint32_t kMccn = FourCharCode("Mccn");  // Server and Auth.
constexpr uint32_t kMusr = FourCharCode("Musr");  // User ID info
constexpr uint32_t kMrot = FourCharCode("Mrot");  // General Options
constexpr uint32_t kMsng = FourCharCode("Msng");  // Show New Groups
constexpr uint32_t kMfnd = FourCharCode("Mfnd");  // Find in Group
constexpr uint32_t kMplk = FourCharCode("Mplk");  // Killfile Control
constexpr uint32_t kMmud = FourCharCode("Mmud");  // UUDecode a File
constexpr uint32_t kMr13 = FourCharCode("Mr13");  // ROT-13
constexpr uint32_t kMkit = FourCharCode("Mkit");  // Knit k* Files
constexpr uint32_t kMfgr = FourCharCode("Mfgr");  // Rebuild from last read
constexpr uint32_t kMl3d = FourCharCode("Ml3d");  // Rebuild with last 500 articles
constexpr uint32_t kMfga = FourCharCode("Mfga");  // Rebuild full group
constexpr uint32_t kMfsi = FourCharCode("Mfsi");  // Rebuild Sent Index
constexpr uint32_t kMfki = FourCharCode("Mfki");  // Rebuild Kept Index
constexpr uint32_t kMhrr = FourCharCode("Mhrr");  // Using Orvik
constexpr uint32_t kMftr = FourCharCode("Mftr");  // records fetched so far, to be shown
constexpr uint32_t kMxxx = FourCharCode("Mxxx");  // a list used while a job has locked it
// Marking read flags, and the subscribed list's unread counts to be shown again.
constexpr uint32_t kMmtr = FourCharCode("Mmtr");  // Mark Thread Read
constexpr uint32_t kMmgr = FourCharCode("Mmgr");  // Mark Group Read
constexpr uint32_t kMmau = FourCharCode("Mmau");  // Mark Article Unread
constexpr uint32_t kMucn = FourCharCode("Mucn");  // unread counts changed
