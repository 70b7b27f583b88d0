// The record counters' deletion through a scripted save dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/card/play/card_record.h"

namespace {

// Drives the deletion of the saved counters with a fake dialog whose answers are listed in
// advance. The callbacks capture nothing and work on these globals, so scriptedIo must reset them
// before each run. The test then compares the result, the counters, the frames stepped and the
// lines logged.
std::vector<int> gPolls;
size_t gNext = 0;
int gFrames = 0, gLoopExitAt = -1;
std::vector<std::string> gLog;

CardDeleteIo scriptedIo(std::vector<int> polls, int loopExitAt = -1) {
  gPolls = std::move(polls);
  gNext = 0;
  gFrames = 0;
  gLoopExitAt = loopExitAt;
  gLog.clear();
  return {[](std::int32_t block[3]) { block[0] = block[1] = block[2] = 0; },
          [] { return gNext < gPolls.size() ? gPolls[gNext++] : kCardDeleteRunning; },
          [] { return gFrames == gLoopExitAt; }, [] { ++gFrames; },
          [](const char* line) { gLog.emplace_back(line); }};
}

void setCounters(int wins, int losses, int draws) {
  // The counters are shared between cases, so they are cleared before counting up.
  cardRecordReset();
  for (int i = 0; i < wins; ++i) cardRecordAdd(kCardWins);
  for (int i = 0; i < losses; ++i) cardRecordAdd(kCardLosses);
  for (int i = 0; i < draws; ++i) cardRecordAdd(kCardDraws);
}

TEST(CardDelete, OutcomesOfTheDialog) {
  struct Case {
    std::vector<int> polls;
    int loopExitAt;
    int result, wins, losses, draws, frames;
  };
  // When the dialog answers, one frame has passed for each poll, the answering one included: {2,
  // 2, 0} takes three and {2, 1} two. The third case stops once two frames have passed.
  const Case cases[] = {
      {{2, 2, 0}, -1, 1, 0, 0, 0, 3},  // deleted: the counters take the zeros
      {{2, 1}, -1, 0, 3, 2, 1, 2},     // failed: kept
      {{2, 2, 2, 2}, 2, 0, 3, 2, 1, 2} // loop exit while running: kept, no more frames
  };
  for (const Case& c : cases) {
    setCounters(3, 2, 1);
    EXPECT_EQ(cardStartDelete(scriptedIo(c.polls, c.loopExitAt)), c.result);
    EXPECT_EQ(cardRecordCount(kCardWins), c.wins);
    EXPECT_EQ(cardRecordCount(kCardLosses), c.losses);
    EXPECT_EQ(cardRecordCount(kCardDraws), c.draws);
    EXPECT_EQ(gFrames, c.frames);
    // An answered dialog logs one line, good or bad; a loop exit logs none.
    EXPECT_EQ(gLog.size(), c.loopExitAt >= 0 ? 0u : 1u);
  }
}

}  // namespace
