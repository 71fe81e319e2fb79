// Reading and writing the settings of the main window.
#include <sys/stat.h>

#include <cstring>

#include "app/CommandCodes.h"
#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "app/StatusLines.h"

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
  std::string directory = DataDirectory();
  if (directory.empty()) return false;
  struct stat info;
  if (lstat(directory.c_str(), &info) != 0 && mkdir(directory.c_str(), 0700) != 0) return false;

  SettingsRecord record = Settings;
  record.NewsServer = NewsServer;
  std::string error;
  bool saved = SaveSettingsFile(SettingsFilePath(directory), record, &error);
  // The dialog that asked has closed: the panel is where the user learns the values are kept
  // for this run only.
  if (!saved) {
    StatusPanel->NSStat(kStatusInfo,
                        (std::string(kSettingsFileName) + " not written: " + error).c_str());
  }

  if (Socket == -1) {
    StatusPanel->NSStat(2, "Rechecking Network.");
    if (GetaSocket()) {
      StatusPanel->NSStat(2, "Network - Ready");
      PostMessage(kMget);
    } else {
      StatusPanel->NSStat(2, "No Network.");
    }
  }
  // A file that could not be written is a failure, not a silent success.
  return saved;
}
