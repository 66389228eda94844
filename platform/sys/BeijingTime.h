// The market's clock. The exchanges keep Beijing time (UTC+8, no daylight
// saving), and so does everything the terminal shows, computes or stores
// from a time: bar times and their labels, entry times in the lists, dates
// in requests, report file names, the status bar's clock. An epoch value
// (a server's, or the layer's clock) is seconds since 1970 UTC; these
// helpers turn it into Beijing's calendar and back without ever asking the
// machine's time zone, so a machine set to UTC or to a zone with daylight
// saving shows the same times as one in China.
//
// Never use localtime/mktime/strftime for a market time: they follow TZ.
#pragma once

#include <cstdint>
#include <ctime>

namespace kiv {

constexpr int64_t kBeijingOffsetSeconds = 8 * 3600;

// The Beijing wall time of an instant (seconds since 1970 UTC) in the
// fields of a struct tm (tm_year since 1900, tm_mon 0..11, tm_wday 0 for
// Sunday, tm_yday, tm_isdst 0). False, with *out zeroed, only for an
// instant whose year does not fit.
bool BeijingTimeOf(int64_t unixSeconds, std::tm* out);
// The same, a zeroed tm (1900-01-00 00:00) where the year does not fit.
std::tm BeijingTm(int64_t unixSeconds);

// Seconds since 1970 UTC of a Beijing wall time. The fields are normalised
// as mktime does (day 0 is the last of the month before, hour 24 the next
// day's midnight...); tm_isdst, tm_wday and tm_yday are ignored.
int64_t BeijingSecondsOf(const std::tm& wall);
int64_t BeijingSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The Beijing date of an instant as yyyymmdd (20260319); 0 where the year
// does not fit.
int32_t BeijingDateOf(int64_t unixSeconds);
// The Beijing time of day of an instant as hhmm (1405 for 14:05).
int BeijingHhmmOf(int64_t unixSeconds);

// The layer's clock (platform/sys/Clock.h): seconds since 1970 UTC, and
// the Beijing wall time now.
int64_t NowSeconds();
std::tm BeijingNow();

}  // namespace kiv
