/*
 * Turns a broken-down local time into a fixed-width stamp; the system clock and the preset one
 * supply that time through the same interface. The step back works on the calendar fields alone,
 * so the time of day is never touched.
 */
#include "index/DateStamp.h"

#include <cstdio>

namespace {

class SystemClock : public LocalClock {
 public:
  std::tm Now() const override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // The result goes into the caller's own struct, not the shared buffer of localtime(), so
    // concurrent calls do not overwrite each other.
    localtime_r(&now, &local);
    return local;
  }
};

// Two digits, zero-padded.
void AppendTwoDigits(std::string* out, int value) {
  char digits[4];
  std::snprintf(digits, sizeof digits, "%02u", static_cast<unsigned>(value % 100));
  out->append(digits);
}

}  // namespace

const LocalClock& SystemLocalClock() {
  static const SystemClock clock;
  return clock;
}

FixedClock::FixedClock(int year, int month, int day, int hour, int minute, int second) {
  // 2026 is stored as 126 and March as 2; FormatDateStamp adds the 1900 and the 1 back.
  now_.tm_year = year - 1900;
  now_.tm_mon = month - 1;
  now_.tm_mday = day;
  now_.tm_hour = hour;
  now_.tm_min = minute;
  now_.tm_sec = second;
  now_.tm_isdst = -1;
}

std::string FormatDateStamp(const std::tm& local, bool back) {
  int year = (local.tm_year + 1900) % 100;
  if (year < 0) year += 100;
  int month = local.tm_mon + 1;
  int day = local.tm_mday;
  if (back) {
    if (day > 3) {
      day -= 3;
    } else if (month == 1) {
      day += 28;
      month = 12;
      year = year == 0 ? 99 : year - 1;
    } else if (month == 3) {
      day = 25;
      month = 2;
    } else if (month == 2 || month == 4 || month == 6 || month == 8 || month == 9 ||
               month == 11) {
      // The month before has 31 days: 1 February gives 1 + 28 = 29 January.
      day += 28;
      month -= 1;
    } else {
      // The month before has 30 days: 2 May gives 2 + 27 = 29 April.
      day += 27;
      month -= 1;
    }
  }
  std::string stamp;
  AppendTwoDigits(&stamp, year);
  AppendTwoDigits(&stamp, month);
  AppendTwoDigits(&stamp, day);
  stamp += ' ';
  AppendTwoDigits(&stamp, local.tm_hour);
  AppendTwoDigits(&stamp, local.tm_min);
  AppendTwoDigits(&stamp, local.tm_sec);
  return stamp;
}

std::string DayStamp(const std::tm& local) { return FormatDateStamp(local, false).substr(0, 6); }
