// Reading and writing the settings of the main window.
#include <cstring>

#include "app/CommandCodes.h"
#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "app/StatusLines.h"
#include "config/ServerChange.h"

void OrvikWin::ConfigRead() {
  std::string bytes;
  SettingsRecord read = ReadDataFileOf(kSettingsFileName, kSettingsReadLimit, &bytes)
                            ? ParseSettingsFile(bytes)
                            : SettingsRecord();
  Session().settings.Set(read);
}

bool OrvikWin::ConfigWrite() {
  const SettingsRecord record = Session().settings.Get();
  std::string error;
  const bool saved = SaveSettingsInto(Session().data.Root(), record, &error);
  // The dialog that asked has closed: the panel is where the user learns the values are kept
  // for this run only.
  if (!saved) ReportSettingsNotWritten(error);
  if (Socket == -1) RecheckNetwork();
  // A file that could not be written is a failure, not a silent success.
  return saved;
}

void OrvikWin::ReportSettingsNotWritten(const std::string& why) {
  StatusPanel->NSStat(kStatusInfo, NotWrittenText(kSettingsFileName, why).c_str());
}

void OrvikWin::RecheckNetwork() {
  StatusPanel->NSStat(kStatusInfo, "Rechecking Network.");
  if (GetaSocket()) {
    StatusPanel->NSStat(kStatusInfo, "Network - Ready");
    PostMessage(kMget);
  } else {
    StatusPanel->NSStat(kStatusInfo, "No Network.");
  }
}
