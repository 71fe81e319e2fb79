// Reading and writing the session's settings file, and what a changed setting asks of the
// connection: a session without one tries again.
#pragma once

#include <string>

#include "config/ServerChange.h"

struct ReaderSession;

// Takes the settings of the data directory's settings file, or the defaults without one.
void ReadSessionSettings(ReaderSession& session);
// Writes the settings; false when the data directory could not be made or the file not written
// (the echo says why). Retries the connection when there is none.
bool WriteSessionSettings(ReaderSession& session);
// Tries to connect, saying so on the echo; on success starts the start-up job again.
void RecheckNetwork(ReaderSession& session);
// Says on the echo that the settings file was not written, and `why`.
void ReportSettingsNotWritten(ReaderSession& session, const std::string& why);

// The session's connection, as applying another server closes and re-makes it.
class SessionServerLink : public ServerLink {
 public:
  explicit SessionServerLink(ReaderSession& session) : session_(session) {}
  bool Connected() override;
  bool JobRunning() override;
  void Drop() override;
  void Reconnect() override { RecheckNetwork(session_); }

 private:
  ReaderSession& session_;
};
