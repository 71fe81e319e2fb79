// The start-up purge of expired kill records.
#pragma once

class DataDirectory;
class LocalClock;
class SessionEcho;

// Drops the records of the Killfile of `data` that have expired by `clock` (null: the system's
// local time) and says on `status` how many, or why the file was not purged; nothing when there
// is no Killfile.
void PurgeExpiredKills(const DataDirectory& data, const LocalClock* clock, SessionEcho& status);
