// The window's real-time clock on an injected clock: it follows real time without drift, catches up
// a late frame by letting the missed blanks pass back to back, and drops the backlog of a stall.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/kernel/pacing.h"

namespace {

using platform::kernel::RealClock;

constexpr int64_t kStartNs = 5'000'000'000;  // host steady time of the run's start (ns)

// Vertical blanks (59.94 Hz) that have begun by console time t (ns).
int64_t blanksBy(int64_t t) { return t * 2997 / 50'000'000'000; }
int64_t blankTime(int64_t n) { return (n * 50'000'000'000 + 2996) / 2997; }  // rounded up

TEST(RealClock, FollowsRealTimeWithoutDrift) {
  RealClock clock;
  clock.anchor(0, kStartNs);
  int64_t console = 0, real = kStartNs;
  // Uneven steps (3 to 20 ms) for 60 s: the console clock is always exactly the real time elapsed.
  for (int64_t i = 0; real - kStartNs < 60'000'000'000; ++i) {
    real += 3'000'000 + (i * 7'919'333) % 17'000'000;
    console = clock.follow(console, real);
    ASSERT_EQ(console, real - kStartNs) << "step " << i;
  }
  EXPECT_EQ(blanksBy(console), blanksBy(real - kStartNs));
  EXPECT_EQ(blanksBy(60'000'000'000), 3596);  // 60 s at 59.94 Hz
}

TEST(RealClock, ALateFrameSkipsTheBlanksItMissed) {
  RealClock clock;
  clock.anchor(0, kStartNs);
  // The console stood at blank 10 while a frame took 3 blanks and a bit to draw.
  const int64_t console = blankTime(10);
  const int64_t target = clock.follow(console, kStartNs + blankTime(13) + 1000);
  EXPECT_EQ(target, blankTime(13) + 1000);
  EXPECT_EQ(blanksBy(target) - blanksBy(console), 3);
  // Lateness up to the bound is caught up whole; nothing more.
  EXPECT_EQ(clock.follow(0, kStartNs + RealClock::kMaxLateNs), RealClock::kMaxLateNs);
}

TEST(RealClock, AStallDropsItsBacklogAndTimeGoesOnFromThere) {
  RealClock clock;
  clock.anchor(0, kStartNs);
  const int64_t console = blankTime(30);
  // Two seconds without the clock advancing (the window opening, the process stopped).
  int64_t target = clock.follow(console, kStartNs + blankTime(30) + 2'000'000'000);
  EXPECT_EQ(target, console + RealClock::kMaxLateNs);
  // From there it follows real time again, at real pace, with no second jump.
  target = clock.follow(target, kStartNs + blankTime(30) + 2'010'000'000);
  EXPECT_EQ(target, console + RealClock::kMaxLateNs + 10'000'000);
}

TEST(RealClock, NeverRunsTheConsoleClockBackwards) {
  RealClock clock;
  clock.anchor(1'000'000, kStartNs);
  // The console clock moved on by itself (virtual time) past what real time gives.
  EXPECT_EQ(clock.follow(50'000'000, kStartNs + 1'000'000), 50'000'000);
  EXPECT_EQ(clock.follow(50'000'000, kStartNs + 60'000'000), 61'000'000);
}

}  // namespace
