/*
 * Converts between epoch seconds and Beijing wall time by shifting the instant eight hours and
 * using the UTC calendar functions gmtime_r and timegm, which never consult TZ; the date, hhmm and
 * now helpers all go through BeijingTimeOf.
 */
#include "platform/sys/BeijingTime.h"

#include <cstring>
#include <limits>

#include "platform/sys/Clock.h"

namespace kiv {

bool BeijingTimeOf(int64_t unixSeconds, std::tm* out) {
  std::memset(out, 0, sizeof *out);
  // The offset is added before conversion, so any instant above this bound would overflow int64.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max() - kBeijingOffsetSeconds;
  if (unixSeconds > kMax) return false;
  const std::time_t wall = static_cast<std::time_t>(unixSeconds + kBeijingOffsetSeconds);
  if (gmtime_r(&wall, out) == nullptr) {
    std::memset(out, 0, sizeof *out);
    return false;
  }
  out->tm_isdst = 0;
  return true;
}

std::tm BeijingTm(int64_t unixSeconds) {
  std::tm out;
  BeijingTimeOf(unixSeconds, &out);
  return out;
}

int64_t BeijingSecondsOf(const std::tm& wall) {
  std::tm copy = wall;
  copy.tm_isdst = 0;
  // timegm reads the fields as UTC, so subtracting the offset gives the instant: 2026-03-19 09:30
  // Beijing reads as 09:30 UTC, minus 8 hours is 01:30 UTC.
  return static_cast<int64_t>(timegm(&copy)) - kBeijingOffsetSeconds;
}

int64_t BeijingSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm wall{};
  wall.tm_year = year - 1900;
  wall.tm_mon = month - 1;
  wall.tm_mday = day;
  wall.tm_hour = hour;
  wall.tm_min = minute;
  wall.tm_sec = second;
  return BeijingSecondsOf(wall);
}

int32_t BeijingDateOf(int64_t unixSeconds) {
  std::tm wall;
  if (!BeijingTimeOf(unixSeconds, &wall)) return 0;
  // tm_year 126, tm_mon 2 and tm_mday 19 give 2026*10000 + 3*100 + 19 = 20260319.
  return (wall.tm_year + 1900) * 10000 + (wall.tm_mon + 1) * 100 + wall.tm_mday;
}

int BeijingHhmmOf(int64_t unixSeconds) {
  std::tm wall;
  if (!BeijingTimeOf(unixSeconds, &wall)) return 0;
  return wall.tm_hour * 100 + wall.tm_min;
}

int64_t NowSeconds() {
  const int64_t ms = CurrentClock().UnixTimeMs();
  // Floor, so that a moment before 1970 is not rounded up into it.
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

std::tm BeijingNow() { return BeijingTm(NowSeconds()); }

}  // namespace kiv
