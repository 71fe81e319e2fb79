#include "kill/PurgeKillFiles.h"

#include <string>

#include "app/StatusLines.h"
#include "index/DateStamp.h"
#include "kill/KillFile.h"
#include "nntp/SessionEcho.h"
#include "session/DataDirectory.h"

void PurgeExpiredKills(const DataDirectory& data, const LocalClock* clock, SessionEcho& status) {
  const LocalClock& now = clock != nullptr ? *clock : SystemLocalClock();
  KillFilePurge purge = PurgeKillFile(data.Path(kKillFileName), now.Now());
  if (!purge.fileFound) return;
  if (!purge.error.empty()) {
    status.Echo(kStatusInfo, "Killfile not purged: " + purge.error);
    return;
  }
  if (purge.expired == 0) {
    status.Echo(kStatusInfo, "Killfile Checked.");
    return;
  }
  status.Echo(kStatusInfo, std::to_string(purge.expired) + " Kills expired");
}
