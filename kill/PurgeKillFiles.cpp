// The start-up purge of expired kill records.
#include <optional>
#include <string>

#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "index/DateStamp.h"
#include "kill/KillFile.h"

void OrvikWin::PurgeKillFiles() {
  const LocalClock& clock = TimeSource ? *TimeSource : SystemLocalClock();
  std::optional<int> expired = PurgeKillFile(DataPath(kKillFileName), clock.Now());
  if (!expired) return;
  if (*expired == 0) {
    StatusPanel->NSStat(3, "Killfile Checked.");
    return;
  }
  std::string text = std::to_string(*expired) + " Kills expired";
  StatusPanel->NSStat(3, text.c_str());
}
