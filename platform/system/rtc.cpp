/*
 * Converts between calendar dates and ticks, which are microseconds counted from 0001-01-01 00:00,
 * and does arithmetic on them. The current time is fetched as a tick, shifted by a zone offset,
 * then split into date fields by sceRtcSetTick. Fixed-length steps go through addTicks, which
 * refuses results outside years 1 to 9999; months and years vary in length, so they are added to
 * the date fields instead. With a fixed clock set, time follows the kernel's clock and local time
 * equals UTC.
 */
#include "platform/system/rtc.h"

#include <ctime>

#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"
#include "platform/system/settings.h"

namespace {

constexpr uint64_t kTicksPerSecond = 1000000;
constexpr uint64_t kTicksPerDay = 86400 * kTicksPerSecond;

// Days from 0001-01-01 to a date of the proleptic Gregorian calendar (civil-from-days in reverse).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March here, so the leap day comes last and one formula gives the days
  // before each month. 0001-01-01 becomes year 0, day 306, and the final - 306 makes it day 0.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 306;  // day 0 is 0001-01-01, not 0000-03-01
}

void civilFromDays(int64_t days, int64_t* y, int64_t* m, int64_t* d) {
  int64_t z = days + 306;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  // The corrections take out the leap days, which keeps the last day of a 400-year era in year
  // 399: for 146096, (146096 - 100 + 4 - 1) / 365 is 399.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yoe + era * 400 + (*m <= 2);
}

// The last microsecond of 9999-12-31, the largest tick accepted.
const uint64_t kMaxTick = uint64_t(daysFromCivil(10000, 1, 1)) * kTicksPerDay - 1;

bool writable(const void* p, size_t size) { return platform::memory::validRange(p, size); }

// The sum is made in 128 bits, so it cannot wrap and a result out of range is refused with dst
// untouched. dst may be the same as src.
int addTicks(uint64_t* dst, const uint64_t* src, __int128 delta) {
  if (!writable(dst, sizeof *dst) || !writable(src, sizeof *src)) return sce::kErrorInvalidPointer;
  __int128 result = __int128(*src) + delta;
  if (result < 0 || result > __int128(kMaxTick)) return sce::kErrorInvalidValue;
  *dst = uint64_t(result);
  return 0;
}

// Offset of the host's local time zone from UTC at a moment, in seconds.
int64_t localOffset(int64_t unixSeconds) {
  // Under a fixed clock the host's time zone must not change what the program sees.
  if (platform::system::settings().fixedClock) return 0;
  time_t t = time_t(unixSeconds);
  struct tm local{};
  localtime_r(&t, &local);
  return local.tm_gmtoff;
}

int64_t unixSecondsOf(uint64_t tick) { return int64_t((tick - kRtcUnixEpochTick) / kTicksPerSecond); }

}  // namespace

uint32_t sceRtcGetTickResolution() { return kTicksPerSecond; }

int sceRtcGetCurrentTick(uint64_t* tick) {
  platform::kernel::checkpoint();
  if (!writable(tick, sizeof *tick)) return sce::kErrorInvalidPointer;
  // The fixed start is in seconds since 1970; the kernel's time is added to it as microseconds, so
  // this clock still advances.
  if (const auto& start = platform::system::settings().fixedClock) {
    *tick = kRtcUnixEpochTick + uint64_t(*start) * kTicksPerSecond + uint64_t(platform::kernel::now());
    return 0;
  }
  struct timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  *tick = kRtcUnixEpochTick + uint64_t(ts.tv_sec) * kTicksPerSecond + uint64_t(ts.tv_nsec / 1000);
  return 0;
}

int sceRtcGetCurrentClock(ScePspDateTime* time, int timeZoneMinutes) {
  uint64_t tick;
  if (!writable(time, sizeof *time)) return sce::kErrorInvalidPointer;
  sceRtcGetCurrentTick(&tick);
  // Widening first keeps a zone west of UTC negative; multiplied straight by the unsigned
  // kTicksPerSecond it would wrap. 540 minutes adds 32400000000 ticks.
  if (int r = addTicks(&tick, &tick, __int128(timeZoneMinutes) * 60 * kTicksPerSecond); r < 0) return r;
  return sceRtcSetTick(time, &tick);
}

int sceRtcGetCurrentClockLocalTime(ScePspDateTime* time) {
  uint64_t utc, local;
  if (!writable(time, sizeof *time)) return sce::kErrorInvalidPointer;
  sceRtcGetCurrentTick(&utc);
  sceRtcConvertUtcToLocalTime(&utc, &local);
  return sceRtcSetTick(time, &local);
}

int sceRtcConvertUtcToLocalTime(const uint64_t* utc, uint64_t* local) {
  // The check in addTicks would come too late, as its delta argument already reads *utc.
  if (!writable(utc, sizeof *utc)) return sce::kErrorInvalidPointer;
  return addTicks(local, utc, __int128(localOffset(unixSecondsOf(*utc))) * kTicksPerSecond);
}

int sceRtcConvertLocalTimeToUTC(const uint64_t* local, uint64_t* utc) {
  if (!writable(local, sizeof *local)) return sce::kErrorInvalidPointer;
  return addTicks(utc, local, -__int128(localOffset(unixSecondsOf(*local))) * kTicksPerSecond);
}

int sceRtcIsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0; }

int sceRtcGetDaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return sce::kErrorInvalidValue;
  return days[month - 1] + (month == 2 ? sceRtcIsLeapYear(year) : 0);
}

int sceRtcGetDayOfWeek(int year, int month, int day) {
  int64_t days = daysFromCivil(year, month, day);
  // Sunday is 0, so day 0 gives 1. The added 7 keeps the result in 0..6 for dates before year 1,
  // whose day count is negative.
  return int(((days + 1) % 7 + 7) % 7);  // 0001-01-01 was a Monday
}

// The result names the first bad field. The month is tested before the day because
// sceRtcGetDaysInMonth returns an error code, not a length, for a bad month.
int sceRtcCheckValid(const ScePspDateTime* t) {
  if (!writable(t, sizeof *t)) return sce::kErrorInvalidPointer;
  if (t->year < 1 || t->year > 9999) return -1;
  if (t->month < 1 || t->month > 12) return -2;
  if (t->day < 1 || t->day > sceRtcGetDaysInMonth(t->year, t->month)) return -3;
  if (t->hour > 23) return -4;
  if (t->minute > 59) return -5;
  if (t->second > 59) return -6;
  if (t->microsecond > 999999) return -7;
  return 0;
}

int sceRtcSetTick(ScePspDateTime* time, const uint64_t* tick) {
  if (!writable(time, sizeof *time) || !writable(tick, sizeof *tick)) return sce::kErrorInvalidPointer;
  if (*tick > kMaxTick) return sce::kErrorInvalidValue;
  int64_t y, m, d;
  civilFromDays(int64_t(*tick / kTicksPerDay), &y, &m, &d);
  uint64_t inDay = *tick % kTicksPerDay;
  time->year = uint16_t(y);
  time->month = uint16_t(m);
  time->day = uint16_t(d);
  time->hour = uint16_t(inDay / (3600 * kTicksPerSecond));
  time->minute = uint16_t(inDay / (60 * kTicksPerSecond) % 60);
  time->second = uint16_t(inDay / kTicksPerSecond % 60);
  time->microsecond = uint32_t(inDay % kTicksPerSecond);
  return 0;
}

int sceRtcGetTick(const ScePspDateTime* time, uint64_t* tick) {
  if (!writable(time, sizeof *time) || !writable(tick, sizeof *tick)) return sce::kErrorInvalidPointer;
  // A valid year also means the day count below is not negative when it is cast to unsigned.
  if (sceRtcCheckValid(time) != 0) return sce::kErrorInvalidValue;
  *tick = uint64_t(daysFromCivil(time->year, time->month, time->day)) * kTicksPerDay +
          ((time->hour * 60ull + time->minute) * 60 + time->second) * kTicksPerSecond + time->microsecond;
  return 0;
}

int sceRtcCompareTick(const uint64_t* a, const uint64_t* b) {
  if (!writable(a, sizeof *a) || !writable(b, sizeof *b)) return sce::kErrorInvalidPointer;
  return *a < *b ? -1 : *a > *b ? 1 : 0;
}

int sceRtcTickAddTicks(uint64_t* dst, const uint64_t* src, int64_t n) { return addTicks(dst, src, n); }
int sceRtcTickAddMicroseconds(uint64_t* dst, const uint64_t* src, int64_t n) { return addTicks(dst, src, n); }
int sceRtcTickAddSeconds(uint64_t* dst, const uint64_t* src, int64_t n) {
  return addTicks(dst, src, __int128(n) * kTicksPerSecond);
}
int sceRtcTickAddMinutes(uint64_t* dst, const uint64_t* src, int64_t n) {
  return addTicks(dst, src, __int128(n) * 60 * kTicksPerSecond);
}
int sceRtcTickAddHours(uint64_t* dst, const uint64_t* src, int n) {
  return addTicks(dst, src, __int128(n) * 3600 * kTicksPerSecond);
}
int sceRtcTickAddDays(uint64_t* dst, const uint64_t* src, int n) {
  return addTicks(dst, src, __int128(n) * kTicksPerDay);
}
int sceRtcTickAddWeeks(uint64_t* dst, const uint64_t* src, int n) {
  return addTicks(dst, src, __int128(n) * 7 * kTicksPerDay);
}

int sceRtcTickAddMonths(uint64_t* dst, const uint64_t* src, int n) {
  if (!writable(dst, sizeof *dst) || !writable(src, sizeof *src)) return sce::kErrorInvalidPointer;
  ScePspDateTime t;
  if (int r = sceRtcSetTick(&t, src); r < 0) return r;
  // Months count from 0 so that December carries: 2024-12 plus 1 is 2024 * 12 + 11 + 1 = 24300,
  // which is year 2025, remainder 0, January.
  int64_t months = int64_t(t.year) * 12 + (t.month - 1) + n;
  int64_t year = months / 12;
  if (year < 1 || year > 9999) return sce::kErrorInvalidValue;
  t.year = uint16_t(year);
  t.month = uint16_t(months % 12 + 1);
  int last = sceRtcGetDaysInMonth(t.year, t.month);
  // 31 January plus one month is the last day of February. The lost days do not come back: one
  // more month gives 28 or 29 March.
  if (t.day > last) t.day = uint16_t(last);
  return sceRtcGetTick(&t, dst);
}

int sceRtcTickAddYears(uint64_t* dst, const uint64_t* src, int n) {
  // The limit also keeps n * 12 within an int.
  if (n > 10000 || n < -10000) return sce::kErrorInvalidValue;  // beyond the calendar either way
  return sceRtcTickAddMonths(dst, src, n * 12);
}
