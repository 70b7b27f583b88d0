// The battle flow: the battle globals shared by every battle part (state word with phase and
// result, clock and limit, stage-clear progress, flags, won parts), the series of battles that
// btl_main runs, and the rules that decide what follows a battle.
#pragma once

#include <cstdint>

// Battle phases (state word bits 16..19).
constexpr int kPhaseSetup = 0;
constexpr int kPhaseInit = 1;
constexpr int kPhaseStart = 2;
constexpr int kPhaseRun = 3;
constexpr int kPhaseJudgeWait = 4;
constexpr int kPhaseDecided = 5;   // network, transient
constexpr int kPhaseDraw = 7;      // network, transient
constexpr int kPhaseTimeUp = 9;    // network
constexpr int kPhaseTimeUpWait = 0xa;
constexpr int kPhaseEnded = 0xd;

// Battle results (state word bits 20..22).
constexpr int kResultNone = 0;
constexpr int kResultLost = 1;     // lost, or decided in network versus
constexpr int kResultDraw = 2;
constexpr int kResultCleared = 3;

// btl_main and btlloop results.
constexpr int kBtlRetry = 3;       // only from btlloop: the battle is repeated

constexpr std::uint32_t kBtlDefaultLimit = 10800;      // sixtieths of a second: 3 minutes
constexpr std::uint32_t kBtlChallengeLimit = 10800;    // a restarted challenge sequence
constexpr std::uint32_t kBtlCharaChallengeLimit = 28800;  // the character challenge: 8 minutes
constexpr std::uint32_t kBtlClockMax = 1892159999;     // sixtieths of a second
constexpr int kBtlWonPartsMax = 20;

// Globals, reset before a series and between its battles.
void BtlInitGlobals();
void BtlUnlockEntry();

// The phase and result; every change is traced with the clock and the vertical blank.
int BtlGetPhase();
// The whole state word (phase, result and flags), as the network digest takes it.
std::uint32_t BtlGetStateWord();
int BtlGetResult();
void BtlSetPhase(int phase, int result);
void BtlSetPhaseOnly(int phase);

std::uint32_t BtlGetElapsed();       // sixtieths of a second
void BtlAdvanceClock();              // one frame: 2 sixtieths, not beyond kBtlClockMax
void BtlSetElapsed(std::uint32_t elapsed);
std::uint32_t BtlGetTimeLimit();     // sixtieths of a second, 0 none
void BtlSetTimeLimit(std::uint32_t limit);
// The time left on the clock, not below 0 (sixtieths of a second).
std::uint32_t BtlGetTimeLeft();
int BtlIsPressureTime();
void BtlSetPressureTime();
int BtlIsJudgeWait();
int BtlIsEntryLocked();
void BtlSetEntryLock(int on);
void BtlSetFreeze(int value);
int BtlGetFreeze();
int BtlGetLastWinner();
void BtlSetLastWinner(int slot);
int BtlGetRetry();
void BtlSetRetry(int on);
int BtlGetGiveUp();
void BtlSetGiveUp(int on);
int BtlGetOwnSlot();
void BtlSetOwnSlot(int slot);
int BtlGetSavedSpeed();
void BtlSetSavedSpeed(int count);

// Custom parts player 0 picked up in this battle, values kind + 1; the 21st is not recorded.
void BtlClearWonParts();
void BtlAddWonPart(int value);
int BtlGetWonPartCount();
int BtlGetWonPart(int index);

// The custom part (kind + 1) a defeated rival drops on a custom hero's story stage, 0 for none:
// rivals 18..25 drop one in twenty times on the story stages 5..13, never on the boss stage.
int BtlGetCustomParts(int chara);

// The limit the setup record asks for (the challenge keeps its carried clock, except the first
// battle of the character challenge).
void SetBattleTime();

// What follows a battle of a series.
struct BtlSeriesStep {
  bool next;                   // another battle follows
  int gameType;                // of the next battle
  int chara;                   // player 0's character in the next battle
  std::uint32_t carriedClock;  // sixtieths of a second; the next battle's limit in challenges
  std::int32_t carriedScore;
  bool clearKeptItems;         // the carried items of player 0 are dropped
  bool clearCounters;          // the player status counters are cleared
  bool unloadArchives;         // the kept archives are not reused
};
struct BtlSeriesBattle {
  int mode, gameType, chara;
  int loopResult;              // what the battle's loop answered
  bool cleared;                // the state word's result was "cleared"
  bool retry;                  // the battle asked to be repeated
  std::uint32_t limit, elapsed;  // sixtieths of a second
  std::int32_t score;
};
BtlSeriesStep BtlSeriesNext(const BtlSeriesBattle& battle);

// Whole remaining seconds times 100.
std::int32_t BtlTimeBonus(std::uint32_t limit, std::uint32_t elapsed);

// What a decided item of the end-of-battle menu (-1 cancelled) gives the menu system.
int BtlResultOfMenu(bool cleared, int mode, int item);

// Once a frame inside the battle loop: moves the phase on when the clock runs out, a side is
// left or the stage is cleared, then waits for the field to settle before the battle ends.
void judge();
// One frame of the battle loop: the objects and the other battle parts, the clock, the judge,
// the camera, the pause, the status display and the world's step. `counter` counts 2 a frame
// from the loop's start.
void BtlLoopFrame(int& counter);
// One frame of the world (update, draw, frame end), or a plain wait without a world.
void BtlWorldFrame();

// Network versus, once a frame while the objects run: the hurry-up banner and the pressure
// blocks before the limit, and the time-up banner that settles before the judge decides.
void BtlTimeEffects();
// The banners' state, one of the battle globals.
struct BtlBanners {
  bool hurry;       // the hurry-up banner runs
  int hurryX;       // pixels
  bool timeUp;      // the time-up banner shows
  int timeUpY;      // pixels
  int settle;       // frames the time-up banner has stood
};
BtlBanners& BtlGetBanners();

// Runs the battles of a series as the setup record describes; the last battle's result, -1 when
// a network battle could not be set up.
int btl_main();
