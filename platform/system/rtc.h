// The console's real-time clock: the current time as a date or as a tick (microseconds since
// 0001-01-01 00:00:00), conversions between the two, and tick arithmetic. The clock is the host's
// (UTC and the host's local time zone), or, when the settings fix a start, that start advanced by
// the console's own time, so that a headless run sees the same dates every time.
#pragma once

#include "platform/kernel/types.h"

struct ScePspDateTime {
  uint16_t year;
  uint16_t month;
  uint16_t day;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint32_t microsecond;
};

// The tick of 1970-01-01 00:00:00.
constexpr uint64_t kRtcUnixEpochTick = 62135596800000000ull;

// Ticks per second (1,000,000).
uint32_t sceRtcGetTickResolution();
int sceRtcGetCurrentTick(uint64_t* tick);  // UTC
int sceRtcGetCurrentClock(ScePspDateTime* time, int timeZoneMinutes);
int sceRtcGetCurrentClockLocalTime(ScePspDateTime* time);
int sceRtcConvertUtcToLocalTime(const uint64_t* utc, uint64_t* local);
int sceRtcConvertLocalTimeToUTC(const uint64_t* local, uint64_t* utc);

// 1 for a leap year, 0 otherwise.
int sceRtcIsLeapYear(int year);
// Days of the month, or a negative error for a month outside 1..12.
int sceRtcGetDaysInMonth(int year, int month);
// 0 Sunday .. 6 Saturday (days before the year 1 count back from there as well).
int sceRtcGetDayOfWeek(int year, int month, int day);
// 0 for a valid date and time, else -1 year, -2 month, -3 day, -4 hour, -5 minute, -6 second,
// -7 microsecond out of range.
int sceRtcCheckValid(const ScePspDateTime* time);

int sceRtcSetTick(ScePspDateTime* time, const uint64_t* tick);
int sceRtcGetTick(const ScePspDateTime* time, uint64_t* tick);
// -1, 0 or 1 as the first tick is earlier, equal or later.
int sceRtcCompareTick(const uint64_t* a, const uint64_t* b);

// dst = src + n units. The month and year forms keep the day of the month, clamped to the
// month's last day. A result before the year 1 or beyond 9999 is refused.
int sceRtcTickAddTicks(uint64_t* dst, const uint64_t* src, int64_t ticks);
int sceRtcTickAddMicroseconds(uint64_t* dst, const uint64_t* src, int64_t n);
int sceRtcTickAddSeconds(uint64_t* dst, const uint64_t* src, int64_t n);
int sceRtcTickAddMinutes(uint64_t* dst, const uint64_t* src, int64_t n);
int sceRtcTickAddHours(uint64_t* dst, const uint64_t* src, int n);
int sceRtcTickAddDays(uint64_t* dst, const uint64_t* src, int n);
int sceRtcTickAddWeeks(uint64_t* dst, const uint64_t* src, int n);
int sceRtcTickAddMonths(uint64_t* dst, const uint64_t* src, int n);
int sceRtcTickAddYears(uint64_t* dst, const uint64_t* src, int n);
