#include "config/ConfigFile.h"

#include "app/Globals.h"
#include "app/StatusLines.h"
#include "config/SettingsFile.h"
#include "session/MainView.h"
#include "session/ReaderSession.h"

void ReadSessionSettings(ReaderSession& session) {
  std::string bytes;
  SettingsRecord read = ReadSessionFile(session, kSettingsFileName, kSettingsReadLimit, &bytes)
                            ? ParseSettingsFile(bytes)
                            : SettingsRecord();
  session.settings.Set(read);
}

bool WriteSessionSettings(ReaderSession& session) {
  const SettingsRecord record = session.settings.Get();
  std::string error;
  const bool saved = SaveSettingsInto(session.data.Root(), record, &error);
  // The dialog that asked has closed: the panel is where the user learns the values are kept
  // for this run only.
  if (!saved) ReportSettingsNotWritten(session, error);
  if (Socket == -1) RecheckNetwork(session);
  // A file that could not be written is a failure, not a silent success.
  return saved;
}

void ReportSettingsNotWritten(ReaderSession& session, const std::string& why) {
  session.status.Echo(kStatusInfo, NotWrittenText(kSettingsFileName, why));
}

void RecheckNetwork(ReaderSession& session) {
  session.status.Echo(kStatusInfo, "Rechecking Network.");
  if (session.server.GetaSocket()) {
    session.status.Echo(kStatusInfo, "Network - Ready");
    if (session.view != nullptr) session.view->RestartStartupJob();
  } else {
    session.status.Echo(kStatusInfo, "No Network.");
  }
}

bool SessionServerLink::Connected() { return Socket != -1; }

bool SessionServerLink::JobRunning() {
  return session_.jobs.Lockout.load() || session_.jobs.RunningJobs.load() > 0;
}

void SessionServerLink::Drop() { session_.server.Connection().Close(); }
