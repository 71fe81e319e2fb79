// The date stamp YYMMDD HHMMSS of local time that heads group files and group list files, and
// the clock it is read from.
#pragma once

#include <ctime>
#include <string>

// Where the local date and time come from. The program uses the system's; tests fix it.
class LocalClock {
 public:
  virtual ~LocalClock() = default;
  // The local time now, broken down as localtime() does.
  virtual std::tm Now() const = 0;
};

// The system's local time.
const LocalClock& SystemLocalClock();

// A clock that always says the same time, for tests.
class FixedClock : public LocalClock {
 public:
  // year like 2026, month 1 to 12.
  FixedClock(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);
  std::tm Now() const override { return now_; }

 private:
  std::tm now_{};
};

// The 13-character stamp of `local`: two digits each of year modulo 100, month, day, a blank,
// then hour, minute, second. With `back`, the date three days earlier by the group file's table
// (the end of February is always taken as the 25th, the time of day stays).
std::string FormatDateStamp(const std::tm& local, bool back);

// The six date digits YYMMDD of `local` (the first six characters of its stamp).
std::string DayStamp(const std::tm& local);
