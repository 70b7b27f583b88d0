// The record counters and the save-data deletion.
#include "games/card/play/card_record.h"

#include <algorithm>

namespace {

// Keeps three counters in memory, each stopping at the maximum, and runs the delete dialog one
// frame at a time until it ends, zeroing the counters on success.
std::int32_t gCounters[3] = {0, 0, 0};

}  // namespace

std::int32_t cardRecordCount(int which) { return gCounters[which]; }

void cardRecordAdd(int which) { gCounters[which] = std::min(gCounters[which] + 1, kCardCounterMax); }

int cardRecordOfWinner(int winner) { return winner == 1 ? kCardWins : winner == 2 ? kCardLosses : kCardDraws; }

void cardRecordReset() { std::fill_n(gCounters, 3, 0); }

int cardStartDelete(const CardDeleteIo& io) {
  // Has to live as long as the loop: `start` gets its address and success copies it into the
  // counters.
  std::int32_t block[3] = {0, 0, 0};
  io.start(block);
  for (;;) {
    if (io.loopExit()) return 0;
    io.frame();
    const int status = io.poll();
    if (status == kCardDeleteRunning) continue;
    if (status == kCardDeleteDone) {
      std::copy_n(block, 3, gCounters);
      io.log("card: save data deleted\n");
      return 1;
    }
    io.log("card: save data not deleted\n");
    return 0;
  }
}
