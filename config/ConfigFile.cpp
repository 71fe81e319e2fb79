// Reading and writing the settings of the main window.
#include <cstring>

#include "app/CommandCodes.h"
#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "config/ServerChange.h"

void OrvikWin::ConfigRead() {
  std::string bytes;
  SettingsRecord read = ReadDataFileOf(kSettingsFileName, kSettingsReadLimit, &bytes)
                            ? ParseSettingsFile(bytes)
                            : SettingsRecord();
  std::strncpy(NewsServer, read.NewsServer.c_str(), sizeof NewsServer - 1);
  NewsServer[sizeof NewsServer - 1] = '\0';
  read.NewsServer.clear();
  Settings = read;
}

bool OrvikWin::ConfigWrite() {
  SettingsRecord record;
  {
    std::lock_guard<std::mutex> lock(SettingsMutex);
    record = Settings;
    record.NewsServer = NewsServer;
  }
  // A file that could not be written is a failure, not a silent success; nothing else is done.
  if (!SaveSettingsInto(DataDirectory(), record, nullptr)) return false;
  if (Socket == -1) RecheckNetwork();
  return true;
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
