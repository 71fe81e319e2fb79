// The start-up purge of expired kill records.
#include <string>

#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "app/StatusLines.h"
#include "index/DateStamp.h"
#include "kill/KillFile.h"

void OrvikWin::PurgeKillFiles() {
  const LocalClock& clock = Session().clock ? *Session().clock : SystemLocalClock();
  KillFilePurge purge = PurgeKillFile(DataPath(kKillFileName), clock.Now());
  if (!purge.fileFound) return;
  if (!purge.error.empty()) {
    StatusPanel->NSStat(kStatusInfo, ("Killfile not purged: " + purge.error).c_str());
    return;
  }
  if (purge.expired == 0) {
    StatusPanel->NSStat(kStatusInfo, "Killfile Checked.");
    return;
  }
  std::string text = std::to_string(purge.expired) + " Kills expired";
  StatusPanel->NSStat(kStatusInfo, text.c_str());
}
