// The real-time clock: calendar arithmetic, and the fixed clock of reproducible runs.
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/system/rtc.h"
#include "platform/system/tests/fixture.h"

namespace {

using Clock = systemtest::SystemFixture;

// Nothing is range checked, so ValidityChecks can build impossible dates with it. The last field,
// the microseconds, is zero.
ScePspDateTime date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return {uint16_t(y), uint16_t(mo), uint16_t(d), uint16_t(h), uint16_t(mi), uint16_t(s), 0};
}

// A tick is a microsecond counted from 0001-01-01 00:00, which is tick 0.
uint64_t tickOf(const ScePspDateTime& t) {
  uint64_t tick = 0;
  EXPECT_EQ(sceRtcGetTick(&t, &tick), 0);
  return tick;
}

ScePspDateTime dateOf(uint64_t tick) {
  ScePspDateTime t{};
  EXPECT_EQ(sceRtcSetTick(&t, &tick), 0);
  return t;
}

TEST_F(Clock, DaysOfTheWeekAndTicks) {
  // Weekdays count from Sunday = 0, so 1970-01-01, a Thursday, is 4.
  const struct {
    int y, m, d, weekday;
  } days[] = {{1, 1, 1, 1}, {1970, 1, 1, 4}, {2000, 1, 1, 6}, {2024, 2, 29, 4}, {2026, 12, 16, 3}, {9999, 12, 31, 5}};
  for (const auto& c : days) EXPECT_EQ(sceRtcGetDayOfWeek(c.y, c.m, c.d), c.weekday) << c.y << "-" << c.m << "-" << c.d;
  EXPECT_EQ(tickOf(date(1970, 1, 1)), kRtcUnixEpochTick);
  EXPECT_EQ(tickOf(date(1, 1, 1)), 0u);
  // The first tick, one with a fraction of a second, and the last microsecond of the year 9999
  // must all survive the round trip.
  for (uint64_t tick : {uint64_t(0), kRtcUnixEpochTick + 123456789, uint64_t(315537897599999999ull)}) {
    ScePspDateTime t = dateOf(tick);
    EXPECT_EQ(tickOf(t), tick);
  }
  uint64_t beyond = 315537897600000000ull;  // 10000-01-01
  ScePspDateTime t;
  EXPECT_LT(sceRtcSetTick(&t, &beyond), 0);
}

TEST_F(Clock, TickArithmeticCrossesMonthsAndYears) {
  uint64_t tick = tickOf(date(2026, 12, 30, 23, 0, 0)), out = 0;
  ASSERT_EQ(sceRtcTickAddDays(&out, &tick, 3), 0);
  ScePspDateTime t = dateOf(out);
  // Packing the date as yyyymmdd compares it in one check: 2027 * 10000 + 1 * 100 + 2 = 20270102.
  EXPECT_EQ(t.year * 10000 + t.month * 100 + t.day, 20270102);
  EXPECT_EQ(t.hour, 23);
  // Counted from the original tick, not from the last result: December 30 less 30 days is November
  // 30.
  ASSERT_EQ(sceRtcTickAddDays(&out, &tick, -30), 0);
  EXPECT_EQ(dateOf(out).day, 30);
  EXPECT_EQ(dateOf(out).month, 11);

  const struct {
    ScePspDateTime from;
    int months;
    // When the target month is shorter, the day is cut to its last one: January 31 plus one month
    // is February 29 in 2024 and February 28 in 2023.
    int expected;  // yyyymmdd
  } months[] = {{date(2024, 1, 31), 1, 20240229}, {date(2023, 1, 31), 1, 20230228},
                {date(2024, 3, 31), -1, 20240229}, {date(2026, 11, 15), 2, 20270115}};
  for (const auto& c : months) {
    uint64_t from = tickOf(c.from);
    ASSERT_EQ(sceRtcTickAddMonths(&out, &from, c.months), 0);
    ScePspDateTime r = dateOf(out);
    EXPECT_EQ(r.year * 10000 + r.month * 100 + r.day, c.expected);
  }
  uint64_t leap = tickOf(date(2024, 2, 29));
  ASSERT_EQ(sceRtcTickAddYears(&out, &leap, 1), 0);
  EXPECT_EQ(dateOf(out).day, 28);
  uint64_t first = 0;
  // Ticks are unsigned, so going below 0 has to be refused, or it would wrap to a huge date.
  EXPECT_LT(sceRtcTickAddSeconds(&out, &first, -1), 0) << "before the year 1";
  EXPECT_EQ(sceRtcCompareTick(&first, &leap), -1);
}

TEST_F(Clock, ValidityChecks) {
  // The result names the first bad field, from -1 for the year to -6 for the second.
  const struct {
    ScePspDateTime t;
    int result;
  } cases[] = {{date(2024, 2, 29), 0},   {date(2023, 2, 29), -3}, {date(0, 1, 1), -1},
               {date(2024, 13, 1), -2},  {date(2024, 1, 1, 24), -4}, {date(2024, 1, 1, 0, 60), -5},
               {date(2024, 1, 1, 0, 0, 60), -6}};
  for (const auto& c : cases) EXPECT_EQ(sceRtcCheckValid(&c.t), c.result);
  // 2000 is a leap year because 400 divides it; 1900 is not, as only 100 does.
  EXPECT_EQ(sceRtcGetDaysInMonth(2000, 2), 29);
  EXPECT_EQ(sceRtcGetDaysInMonth(1900, 2), 28);
}

TEST_F(Clock, FixedClockRunsWithTheConsolesTime) {
  // The fixed clock has to be in the settings before the console runs and reads it.
  platform::system::setSettings(platform::system::parseSettings("clock = 2026-02-28 23:59:58\n"));
  static ScePspDateTime before, after;
  static int weekday;
  static int sunday, saturday;
  platform::kernel::runConsole([] {
    sceRtcGetCurrentClockLocalTime(&before);
    // Three seconds in microseconds: 23:59:58 becomes 00:00:01 on March 1, as 2026 has no February
    // 29.
    sceKernelDelayThread(3000000);
    sceRtcGetCurrentClockLocalTime(&after);
    // The week of the date, as the small games compute it.
    weekday = sceRtcGetDayOfWeek(after.year, after.month, after.day);
    uint64_t now, day;
    sceRtcGetTick(&after, &now);
    ScePspDateTime t;
    // Going back by the weekday reaches Sunday, going on by 6 - weekday reaches Saturday. With
    // weekday 0 these are March 1 and March 7.
    sceRtcTickAddDays(&day, &now, -weekday);
    sceRtcSetTick(&t, &day);
    sunday = t.day;
    sceRtcTickAddDays(&day, &now, 6 - weekday);
    sceRtcSetTick(&t, &day);
    saturday = t.day;
    return 0;
  });
  EXPECT_EQ(before.year * 10000 + before.month * 100 + before.day, 20260228);
  // 23 * 3600 + 59 * 60 + 58 = 86398, so the clock has not moved before the first reading.
  EXPECT_EQ(before.hour * 3600 + before.minute * 60 + before.second, 86398);
  EXPECT_EQ(after.year * 10000 + after.month * 100 + after.day, 20260301);
  EXPECT_EQ(after.second, 1);
  EXPECT_EQ(weekday, 0) << "2026-03-01 is a Sunday";
  EXPECT_EQ(sunday, 1);
  EXPECT_EQ(saturday, 7);
}

}  // namespace
