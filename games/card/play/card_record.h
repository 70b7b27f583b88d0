// The card game's record counters (wins, losses and draws of player 1, kept for the life of the
// module and never saved) and the deletion of its save data, whose 12-byte block of zeros then
// becomes the counters.
#pragma once

#include <cstdint>

enum CardCounter : int { kCardWins = 0, kCardLosses = 1, kCardDraws = 2 };
constexpr std::int32_t kCardCounterMax = 999;

std::int32_t cardRecordCount(int which);
void cardRecordAdd(int which);  // stops at 999
// The counter a match result adds to, from player 1's side: winner 1 wins, 2 losses, 0 draws.
int cardRecordOfWinner(int winner);
void cardRecordReset();

// The save dialog as the deletion sees it, so that a test can script it.
struct CardDeleteIo {
  // Starts the delete dialog with the 12-byte block that the counters take on success.
  void (*start)(std::int32_t block[3]);
  int (*poll)();       // 2 running, 0 done, 1 failed
  bool (*loopExit)();
  void (*frame)();     // one world frame
  void (*log)(const char* line);
};
constexpr int kCardDeleteRunning = 2, kCardDeleteDone = 0, kCardDeleteFailed = 1;

// 1 when the save data was deleted (the counters are then the block's zeros), 0 otherwise (the
// counters keep their values).
int cardStartDelete(const CardDeleteIo& io);
