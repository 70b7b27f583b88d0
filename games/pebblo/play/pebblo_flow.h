// The round flow at the dice table: the first banker's roulette, the children's stakes, the
// banker's and the children's throws, the results and the transfer of points, the banker's
// rotation, the end of a series, a player short of points, the pause menu and the way back to the
// title. One state machine stepped by the play scene's slots; the world around it (pad, sounds,
// the scene machine, trace lines) answers through DiceHost, so that it runs without a world.
#pragma once

#include <cstdint>

#include "games/pebblo/play/pebblo_dice.h"
#include "games/pebblo/play/pebblo_rules.h"

enum RoundState : int {
  OPENING = 0,
  BANKER_ROULETTE = 1,
  ROUND_START = 2,
  BETTING = 3,
  BANKER_THROW = 4,
  BANKER_ROLLING = 5,
  BANKER_STOPPED = 6,
  BANKER_RESULT = 7,
  CHILD_THROW = 8,
  CHILD_ROLLING = 9,
  CHILD_STOPPED = 10,
  CHILD_RESULT = 11,
  SETTLEMENT = 12,
  BANKER_NO_HAND = 13,
  BANKER_WINS_ALL = 14,
  BANKER_LOSES_ALL = 15,
  CHILD_NO_HAND = 16,
  CHILD_WINS = 17,
  CHILD_LOSES = 18,
  CHILD_DRAW = 19,
  SERIES_END = 20,
  SHORT_OF_POINTS = 21,
  PAUSE = 22,
  LEAVE_FROM_PAUSE = 23,
  LEAVE = 24,
};

// Pad bits.
constexpr std::uint32_t kDicePadStart = 0x0008, kDicePadUp = 0x0010, kDicePadRight = 0x0020, kDicePadDown = 0x0040,
                        kDicePadLeft = 0x0080, kDicePadL = 0x0100, kDicePadR = 0x0200, kDicePadTriangle = 0x1000,
                        kDicePadCircle = 0x2000, kDicePadCross = 0x4000, kDicePadSquare = 0x8000;

// Effect cues of the flow.
enum : int {
  kCueConfirm = 0, kCueCancel = 1, kCueCursor = 2, kCueWindow = 3, kCueRoulette = 4, kCueStakeUp = 5,
  kCueStakeDown = 6, kCuePause = 7, kCueTransferEnd = 8, kCueTransferTick = 9,
};
constexpr int kViewPause = 9;
constexpr int kStateFrames = 75;      // frames a state usually waits
constexpr int kDelayFrames = 6;       // frames of a deferred change and of the settle wait after it
constexpr int kPanelFrames = 14;      // a panel counter's full slide
constexpr int kThrowForceFrames = 181;  // frames of rolling after which the dice are forced to rest
constexpr int kResultFrames = 15;     // frames between dice at rest and the result
constexpr int kPointsShownMax = 9999;

struct DiceTable {
  std::int32_t points[kDiceMaxPlayers];
  std::int32_t snapshot[kDiceMaxPlayers];
  std::int32_t seriesCount;
  std::int32_t banker;
  std::int32_t bankerTurnsLeft;
  std::int32_t bet[kDiceMaxPlayers];
  std::int32_t shown[kDiceMaxPlayers];  // -1 shows nothing
  std::int32_t currentChild;
  std::int32_t amount[kDiceMaxPlayers];  // as seen by the child: positive the banker pays
  std::int32_t bankerFaces[kDice], childFaces[kDice], targetFaces[kDice];
  std::int32_t bankerShownFaces[kDice], childShownFaces[kDice];
  std::int32_t sortedFaces[kDice];
};

struct DiceFlow {
  std::int32_t state, pendingState;
  std::int32_t transitionDelay, settleWait, stepCounter;  // frames
  std::int32_t savedState, savedView;
  std::int32_t leaveFade, slideIn;                         // 0..6, 0..14
  std::int32_t bankerPanel, childPanel, stakePanel, captionPanel;  // 0..14
  std::int32_t rouletteSteps, rouletteTimer, rouletteOffset;  // timer in frames
  std::int32_t confirmed, childrenBet, childrenSettled, digitCursor, throwsLeft;
  std::int32_t throwing, throwFrames;                      // frames
  std::int32_t outOfBowlThrow, bankerHand, childHand, outcome, bankerChangeDue;
  std::int32_t shortPlayer, menuChoice, highlightPlayer;
  std::int32_t resultTimer;                                // frames
  std::int32_t settleActive, settleIndex, settleStep, settleTimer, settleT, settleDone, lastShownAmount;
  std::int32_t loadedDice;                                 // 0..17, never reset
  std::int32_t viewRequest, viewChanged;
};

// What the flow asks of the world around it.
class DiceHost {
 public:
  virtual ~DiceHost() = default;
  virtual std::uint32_t Held() = 0;
  virtual std::uint32_t Pressed() = 0;
  virtual int RepeatUpDown() = 0;     // 1 a step up, 3 a step down, 0 none (the menus' repeat)
  virtual void Se(int cue) = 0;
  virtual void Bgm(int cue) = 0;      // -1 stops the music
  virtual void Show3d(bool shown) = 0;
  virtual void StartRun() = 0;        // the scene machine's run-start state
  virtual void StopCamera() = 0;
  virtual void LeaveToTitle() = 0;
  virtual void Trace(const char* line) = 0;
};

extern DiceTable diceTable;
extern DiceFlow diceFlow;
extern DiceRules diceRules;
extern DiceThrow diceThrow;

void diceSetHost(DiceHost* host);
// The table's and the flow's reset when the play scene is entered, under the rules.
void diceResetTable(const DiceRules& rules);
// The play scene's steps.
void PLenterPlay();
void PLsubMenuStep();
void PLstartRunCounter();
void PLrunRound();
void PLframeStep();
void PLexitPlay();
// One frame of the throw in the rolling states; whether the dice are to be shown.
bool diceStepThrow();
// The child k-th in betting order (0: the banker's left).
int childInOrder(int k);
