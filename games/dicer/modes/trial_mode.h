// TRIAL's flow, shared by the mode (trial_mode.cpp) and its screens (trial_screens.cpp): the
// menu's words, the round's words, the score roll-up and the result steps.
#pragma once

#include "games/dicer/trial/replay.h"
#include "games/dicer/trial/trial.h"

namespace vlib::graphics {
class v2dBase;
}

enum : int { kTrialHome = 0, kTrialRankings = 1, kTrialReplays = 2 };
enum : int {
  kTrialCursorStandard = 0,
  kTrialCursorLimited = 1,
  kTrialCursorRanking = 2,
  kTrialCursorReplay = 3,
  kTrialCursorExit = 4
};
enum : int { kResultNone = 0, kResultScreen = 1, kResultMenu = 3, kResultRankings = 4, kResultSave = 5 };
enum : int { kPlayNormal = 1, kPlaySaved = 2, kPlayLast = 4, kPlayDemo = 16 };
constexpr int kTrialPlayers = 2;

struct TrialFlow {
  int rule = kRuleStandard;
  int homeCursor = 0;
  int subScreen = kTrialHome;
  int subScreenFrames = 0;  // frames
  bool startConfirm = false;
  int colourSwitch = 0;     // this console's player's switch: 2 sliding out, 1 sliding back in, 0 idle
  // The character panels: 0 player 1 (left), 1 player 2 (right), 2 the panel that stands in player
  // 2's place on one console. Positions below 0 are out, 11 and above in; directions +1, -1 or 0.
  int panelSlide[3] = {};
  int panelDirection[3] = {};
  int panelSeen[3] = {};    // the position at the last step, for the slide cue
  int speedLevel[kTrialPlayers] = {2, 2};
  int speedCap[kTrialPlayers] = {kDefaultSpeedCap, kDefaultSpeedCap};
  int colour[kTrialPlayers] = {0, 1};
  int rankingPage = 0, rankingPageFrames = 0;  // frames
  int readyCountdown = 90;  // frames
  int level = 1;
  int frames = 0;           // play frames of the round (held outside play)
  int playKind = kPlayNormal;
  int scoreDigits = 8;
  int shownScore[kTrialPlayers] = {};
  int bestLink[kTrialPlayers] = {};
  int chainFlash[kTrialPlayers] = {};  // frames
  int levelCaption = 0;     // frames
  int exitFade = 0;         // frames, 4 down to 1
  int exitNextState = 0;
  int resultStep = kResultNone;
  int resultFrames = 0;     // frames of the result step
  int resultCursor = 0;
  bool rolling = false;     // a result value still rolls up
  int shownLevel = 0, shownResultScore = 0;
  int newPlace = 0;         // TOTAL place of the round, 0 none
  int nameTarget = kRankingRows;  // TOTAL row being named, kRankingRows none
  int seed = 0;
  TrialGameSettings settings{};
  TrialRankings rankings{};
  char lastName[8] = "ZEPO";
  // Replays: the round being recorded (or played back), its header, the list and save cursors,
  // and the players' own speeds and colours while the list shows a replay's.
  ReplayRecording recording;
  ReplayHeader replayHeader;
  int listCursor = 0, saveCursor = 2;
  int keptSpeed[kTrialPlayers] = {}, keptColour[kTrialPlayers] = {};
  // The demonstration asked for from the list (starting on the next menu frame), and the one
  // playing: 0 or 1.
  bool demoRequested = false;
  int demo = 0;
};
extern TrialFlow trialFlow;

// The result values of the running round.
TrialRoundValues TrialValues();
int TrialCategory();
// The players of the running round: a playback has as many as its settings name (the second
// demonstration is a round of two), a round played here as many as the console has.
int TrialRoundPlayers();
// The character panels' slide state. One console steps all three freely; two consoles step their
// own panel to a stop at either end (the partner's comes in the state words).
constexpr int kTrialPanels = 3, kTrialPanelIn = 11;
void PanelSlidesClear();
void PanelsSlideStartOne(int players);
void PanelsSlideStartTwo(bool host);
void PanelsSlideAll(bool in, int players);
void PanelSlideOne(int panel, bool in);
void PanelsSlideStepOne();
void PanelsSlideStepTwo();
// Pixels a panel at slide position `position` stands off its place (256 out, 0 in).
float PanelSlideOffset(int position);
// The round's ranking entry: the pair's summed score, the better best chain and best link of
// both with two players, player 1's vanished dice, marked new with the player count.
RankingEntry TrialResultEntry();
// What a player's result box grades: the round's score and best chain with one player, the
// player's own with two; and the player's best link.
struct TrialBoxValues {
  int score, bestChain, bestLink;
};
TrialBoxValues TrialBoxOf(int player);
// The speed caps the round's result boxes open.
void TrialSpeedUnlock();
// Starts the requested demonstration (true) on a one-console TRIAL menu frame.
bool TRrunDemo();
// Starts the rankings step (name entry when a TOTAL entry is new).
void TrialRankingStart();
// Start-up and the reset of all data: rankings, speeds and colours to their defaults, saved.
void TRreset();
void TRsettingsSave();
void TRsettingsLoad();
// The replay directory's ten labels, no slot used.
void ReplayDirReset();
// The result menu's items after this round: RESTART, REPLAY, SAVE REPLAY, EXIT or RESTART, EXIT.
int TrialResultItems();

// Overlays and draws.
void TRaddPrintMenu(vlib::graphics::v2dBase* layer);
void TRaddPrintGame(vlib::graphics::v2dBase* layer);
void TRdrawHud();
void TRresultDraw(int n);
void TRrankingDraw(int n, int category, bool highlight);
void TRresultMenuDraw(int n);
// The replay list (saving: the save screen) at its frame n with its cursor.
void ReplayListDraw(int n, int cursor, bool saving);
