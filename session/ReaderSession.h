// The state of one reading session: what every window and job of the main window works with. The
// main window owns it and hands it on; a window or job takes what it needs from it when it is
// made, and reads and changes the session's state only through it.
#pragma once

#include <memory>
#include <string>

#include "archive/ArchiveIndex.h"
#include "index/GroupFileStore.h"
#include "nntp/CertificateAlert.h"
#include "nntp/ServerSession.h"
#include "session/CurrentGroup.h"
#include "session/DataDirectory.h"
#include "session/JobRunner.h"
#include "session/SettingsStore.h"
#include "session/StatusOutlet.h"

class LocalClock;
class MainView;
class OrvikWin;

struct ReaderSession {
  explicit ReaderSession(const std::string& dataDirectory);
  ReaderSession(const ReaderSession&) = delete;
  ReaderSession& operator=(const ReaderSession&) = delete;

  // The session's rules for commands over the one connection: what is echoed, when a command is
  // sent again and when the connection is made anew.
  NewsSession& Server() { return server; }
  // The sent (which 1) or kept (2) archive.
  ArchiveStore& Archive(int which) { return which == 1 ? sent : kept; }

  DataDirectory data;
  SettingsStore settings;
  StatusOutlet status;
  CurrentGroup current;
  JobRunner jobs;
  GroupFileStore groupFiles;
  ArchiveStore sent;
  ArchiveStore kept;
  // Who is asked about the connection: alerts on the display.
  AlertQuestions questions;
  // The conversation over the one connection, echoed on `status`; its descriptor is published
  // in Socket.
  ServerSession server;
  // The main window's views and commands, for the windows and jobs that need them.
  MainView* view = nullptr;
  // Where dates come from; null means the system's local time. Tests set a fixed clock.
  const LocalClock* clock = nullptr;
};

// The session of the main window `window` (app/OrvikWin.cpp): how a window handed the main window
// takes the session without knowing the window's class.
ReaderSession& SessionOf(OrvikWin* window);

// Reads the file `name` of the session's data directory (ReadDataFile: never through a link,
// only a plain file) into `*out`; true when it was read. One that is not a plain file is left
// alone and said so on the status panel.
bool ReadSessionFile(ReaderSession& session, const char* name, size_t maxBytes, std::string* out);
