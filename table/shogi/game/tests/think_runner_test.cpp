#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "table/shogi/engine/shogi_text.h"
#include "table/shogi/game/think_runner.h"

namespace shogi {
namespace {

constexpr SceUInt kFrameMicros = 16667;

struct Outcome {
  std::string move;
  int computerSeconds = 0;
  float thought = 0;  // seconds the think charged
  int result = -1;
};

// The computer (level 1) opens a game on the think thread, headless; the main thread polls once a
// frame.
Outcome ComputerOpens() {
  Outcome out;
  out.result = platform::kernel::runConsole([&] {
    ThreadThinkRunner runner(true, nullptr, 11);
    ConsoleClock clock;
    ShogiMatch match(runner.Search(), runner, clock);
    match.Engine().playerKind[0] = 1;
    match.Engine().playerKind[1] = 0;
    match.Engine().level[0] = 1;
    match.StartGame(0, 0);
    for (int frame = 0; frame < 60 * 60 && !match.PollThink(); ++frame) sceKernelDelayThreadCB(kFrameMicros);
    if (match.Engine().historyCount != 1) return 1;
    ShogiText::CsaRecord(out.move, match.Engine().history[0]);
    out.computerSeconds = match.Engine().engineClock[0];
    out.thought = runner.Search().elapsed;
    return 0;
  });
  return out;
}

TEST(ThinkRunner, HeadlessThinksChargeTheirNodesAndRepeat) {
  const Outcome a = ComputerOpens(), b = ComputerOpens();
  ASSERT_EQ(a.result, 0);
  ASSERT_EQ(b.result, 0);
  EXPECT_EQ(a.move, b.move);
  EXPECT_FALSE(a.move.empty());
  // The thread waited out what the node clock charged, and the turn clock counted it.
  EXPECT_GT(a.thought, 0.5f);
  EXPECT_GE(a.computerSeconds, static_cast<int>(a.thought));
  EXPECT_LE(a.computerSeconds, static_cast<int>(a.thought) + 1);
  EXPECT_EQ(a.computerSeconds, b.computerSeconds);
}

TEST(ThinkRunner, StoppingTheGameCutsTheWaitShort) {
  int64_t stoppedAfter = -1;
  int result = platform::kernel::runConsole([&] {
    ThreadThinkRunner runner(true, nullptr, 11);
    ConsoleClock clock;
    ShogiMatch match(runner.Search(), runner, clock);
    match.Engine().playerKind[0] = 1;
    match.Engine().playerKind[1] = 0;
    match.Engine().level[0] = 1;
    match.StartGame(0, 0);
    // The search is over once it hands its result over; the thread then waits out its charge.
    for (int frame = 0; frame < 600 && runner.Search().runState != 3; ++frame) sceKernelDelayThreadCB(kFrameMicros);
    if (runner.Search().runState != 3) return 2;
    const int64_t before = sceKernelGetSystemTimeWide();
    match.EndMatch(0);
    stoppedAfter = sceKernelGetSystemTimeWide() - before;
    match.PollThink();
    return match.Engine().historyCount == 0 && match.State() == kStopped ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
  // The think charged most of a second; the stop ends the wait within a frame or two.
  EXPECT_GE(stoppedAfter, 0);
  EXPECT_LT(stoppedAfter, 3 * static_cast<int64_t>(kFrameMicros));
}

}  // namespace
}  // namespace shogi
