// The MANUAL mode's topic menu and page frame over the field rules.
#include "games/dicer/manual/manual_mode.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "engine/io/vlibfile.h"
#include "engine/kit/kitsheet.h"
#include "engine/movie/vlibmpeg.h"
#include "engine/system/vlibdebug.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/battle/battle.h"
#include "games/dicer/field/field.h"
#include "games/dicer/manual/page_lines.h"
#include "games/dicer/modes/option_mode.h"
#include "games/dicer/modes/puzzle_mode.h"
#include "games/dicer/modes/wars_mode.h"
#include "games/dicer/play/camera.h"
#include "games/dicer/play/effects.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/play/scene.h"
#include "games/dicer/puzzle/puzzle.h"
#include "games/dicer/screens/font.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/sheets.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/screens/windows.h"
#include "games/dicer/trial/trial.h"
#include "games/dicer/wars/shots.h"
#include "games/dicer/wars/wars.h"
#include "platform/kernel/log.h"

ManualMenu manualMenu;
ManualRun manualRun;

namespace {

constexpr int kOpenFrames = 35, kChangeFrames = 34;
constexpr int kLeadInFrames = 30, kDrawDelayFrames = 3, kEndFrames = 2;
constexpr int kTextFrames = 600;  // frames each explanation stays
constexpr int kTuneManual = 4;
constexpr int kLivePlaying = 1, kLiveLeadIn = 4;
constexpr int kSceneLeadIn = 0x11B, kScenePage = 0x11F, kScenePageStart = 8;
constexpr float kDropStep = 160.0f;  // world units per lead-in frame
constexpr int kMotionStand = 0, kMotionFall = 3;
constexpr ColorF kWhite{1, 1, 1, 1}, kYellow{0.8125f, 0.8125f, 0.25f, 1}, kGrey{0.8125f, 0.8125f, 0.8125f, 1};

constexpr int kExitRow[kManualLists] = {5, 5, 4, 2, 2};
constexpr int kKindBase[kManualLists] = {0, 0, 5, 9, 11};
const char* const kHeadings[kManualLists] = {nullptr, "RULE", "GAME MODE", "TECHNICS", "TIPS"};
const char* const kRowNames[kManualLists][5] = {
    {"RULE", "GAME MODE", "TECHNICS", "TIPS", "CREDIT"},
    {"OPERATION", "SCORE", "GROUND", "CHAIN", "HAPPY ONE"},
    {"TRIAL", "BATTLE", "WARS", "PUZZLE"},
    {"SEVEN", "SLIDE"},
    {"DICE", "KEY"}};
// The lower line's description of each row, EXIT last (Shift-JIS).
const char* const kHelp[kManualLists][6] = {
    {"\x83\x8b\x81[\x83\x8b\x82\xf0\x90\xe0\x96\xbe\x82\xb5\x82\xdc\x82\xb7\x81" "B", "\x83Q\x81[\x83\x80\x83\x82\x81[\x83h\x82\xf0\x90\xe0\x96\xbe\x82\xb5\x82\xdc\x82\xb7\x81" "B", "\x8a\xee\x96{\x93I\x82\xc8\x83" "e\x83N\x83j\x83" "b\x83N\x82\xf0\x90\xe0\x96\xbe\x82\xb5\x82\xdc\x82\xb7\x81" "B", "\x83_\x83" "C\x83X\x82\xcc\x8e\xed\x97\xde\x82\xc6\x91\x80\x8d\xec\x82\xf0\x90\xe0\x96\xbe\x82\xb5\x82\xdc\x82\xb7\x81" "B", "\x83N\x83\x8c\x83W\x83" "b\x83g\x82\xf0\x95\x5c\x8e\xa6\x82\xb5\x82\xdc\x82\xb7\x81" "B", "\x83\x81\x83" "C\x83\x93\x83\x81\x83j\x83\x85\x81[\x82\xc9\x82\xe0\x82\xc7\x82\xe8\x82\xdc\x82\xb7\x81" "B"},
    {"\x8a\xee\x96{\x91\x80\x8d\xec\x82\xf0\x90\xe0\x96\xbe\x82\xb5\x82\xdc\x82\xb7\x81" "B", "\x83X\x83R\x83" "A\x82\xcc\x89\xc1\x93_\x95\xfb\x96@\x82\xf0\x90\xe0\x96\xbe\x82\xb5\x82\xdc\x82\xb7\x81" "B", "\x91\xab\x8f\xea\x82\xc9\x82\xc2\x82\xa2\x82\xc4\x90\xe0\x96\xbe\x82\xb5\x82\xdc\x82\xb7\x81" "B", "\x83`\x83" "F\x83" "C\x83\x93\x83\x8b\x81[\x83\x8b\x82\xf0\x90\xe0\x96\xbe\x82\xb5\x82\xdc\x82\xb7\x81" "B", "\x83n\x83" "b\x83s\x81[\x83\x8f\x83\x93\x83\x8b\x81[\x83\x8b\x82\xf0\x90\xe0\x96\xbe\x82\xb5\x82\xdc\x82\xb7\x81" "B", "\x83}\x83j\x83\x85\x83" "A\x83\x8b\x83\x81\x83j\x83\x85\x81[\x82\xc9\x82\xe0\x82\xc7\x82\xe8\x82\xdc\x82\xb7\x81" "B"},
    {"\x82s\x82q\x82h\x82`\x82k\x83\x82\x81[\x83h\x82\xf0\x90\xe0\x96\xbe\x82\xb5\x82\xdc\x82\xb7\x81" "B", "\x82" "a\x82`\x82s\x82s\x82k\x82" "d\x83\x82\x81[\x83h\x82\xf0\x90\xe0\x96\xbe\x82\xb5\x82\xdc\x82\xb7\x81" "B", "\x82v\x82`\x82q\x82r\x83\x82\x81[\x83h\x82\xf0\x90\xe0\x96\xbe\x82\xb5\x82\xdc\x82\xb7\x81" "B", "\x82o\x82t\x82y\x82y\x82k\x82" "d\x83\x82\x81[\x83h\x82\xf0\x90\xe0\x96\xbe\x82\xb5\x82\xdc\x82\xb7\x81" "B", "\x83}\x83j\x83\x85\x83" "A\x83\x8b\x83\x81\x83j\x83\x85\x81[\x82\xc9\x82\xe0\x82\xc7\x82\xe8\x82\xdc\x82\xb7\x81" "B"},
    {"\x83_\x83" "C\x83X\x82\xcc\x90\xab\x8e\xbf\x82\xf0\x90\xe0\x96\xbe\x82\xb5\x82\xdc\x82\xb7\x81" "B", "\x82r\x82k\x82h\x82" "c\x82" "d\x83" "e\x83N\x83j\x83" "b\x83N\x82\xf0\x90\xe0\x96\xbe\x82\xb5\x82\xdc\x82\xb7\x81" "B", "\x83}\x83j\x83\x85\x83" "A\x83\x8b\x83\x81\x83j\x83\x85\x81[\x82\xc9\x82\xe0\x82\xc7\x82\xe8\x82\xdc\x82\xb7\x81" "B"},
    {"\x83_\x83" "C\x83X\x82\xcc\x8e\xed\x97\xde\x82\xf0\x90\xe0\x96\xbe\x82\xb5\x82\xdc\x82\xb7\x81" "B", "\x91\x80\x8d\xec\x82\xf0\x90\xe0\x96\xbe\x82\xb5\x82\xdc\x82\xb7\x81" "B", "\x83}\x83j\x83\x85\x83" "A\x83\x8b\x83\x81\x83j\x83\x85\x81[\x82\xc9\x82\xe0\x82\xc7\x82\xe8\x82\xdc\x82\xb7\x81" "B"}};

// What a page's timeline does on frames first..last (both inclusive): pad 0 holds buttons (after
// the script, cleared first when asked), walker 0 plays a motion for a while, the field stands
// still, player 0's score goes back to 0, or pad 0 steers walker 0 toward a world point.
// TRIAL's timeline also fills the field a die every 15 frames and moves walker 0 to a cell.
// The dice pages turn their shown dice a step a frame and set them straight again.
enum class Event { Pad, PadCleared, Motion, Freeze, ScoreReset, Steer, Fill, Place, Turn, TurnReset };
struct PageEvent {
  Event what;
  int first, last;  // frames
  int a = 0, b = 0;  // Pad: the buttons; Motion: the motion and its frames; Steer: the point (x, z);
                     // Place: the cell
  float turnX = 0, turnY = 0;  // Turn: radians a frame about x and y
  int player = 0;  // Pad, PadCleared, Motion: whose pad or walker
};
constexpr int kFillFrames = 15;  // frames between two dice of TRIAL's field fill
constexpr int kForever = 1 << 30;  // frames
// A blinking pointer mark (0..3) at (x, y) during frames first..last, both inclusive.
struct PageMark {
  int mark;
  float x, y;  // from the last score popup's anchor where `nearPopup`
  int first, last;  // frames
  bool nearPopup = false;
};
constexpr std::uint32_t kPadRightDown = kPadRight | kPadDown;

// What follows a part: the next page kind, the page's next part, or the page's list.
enum class Next { Page, Part, List };

// A part of a page on the field: its kind and part, its file in the manual's archive, walker 0's
// start cell (none for SEVEN's lone die), where it starts in the scripts and the dice list, the
// frames its dice are put on, its timeline, marks, the frame it finishes on, how long the scripts
// and the counter run, where its name is drawn, its explanations and what follows it. A finished
// part waits for CIRCLE unless it ends by itself.
struct RulePage {
  int kind, part;
  const char* name;
  const char* file;
  int cellX, cellY;
  int scriptStart, diceStart;
  std::vector<int> diceFrames;
  std::vector<PageEvent> events;
  std::vector<PageMark> marks;
  int finishFrame, scriptUntil, countUntil;  // frames
  float nameX;
  std::span<const ManualLines> lines;  // the page's explanations, all its parts'
  int textOffset;  // frames: where this part starts in the explanations
  Next next;
  bool endsItself;
  bool circleLineOnceDone;  // once finished, only the CIRCLE line shows
  bool showsScore = false, showsChain = false;
  int standOn = 0;  // the code of a die put under the walker's start cell, 0 for none
  std::vector<int> otherCells = {};  // x, y of the start cells of walkers 1.., each scripted too
  int laterStart = -1;      // where players 2.. start in their scripts; -1: at `scriptStart` too
  int scriptedMask = 0x1F;  // bit n: player n runs its script in this part
  int clearedPads = 0;      // bit n: pad n is cleared every frame before the timeline
  int startLife = 0;        // the life every walker starts the part with, 0 to keep the field's
};
constexpr int kNoWalker = -1;  // the start cell of a page without a walker

// WARS's page: five walkers on a 10 x 10 field. In its first part each walker in turn spins round
// through the eight directions, two frames each, and then waves; walkers 0 and 1 are steered once.
const std::vector<int> kWarsCells = {2, 4, 4, 2, 6, 6, 8, 4};
constexpr int kWarsPartFourLife = 50;
std::vector<PageEvent> WarsGreetings() {
  const std::uint32_t spin[8] = {kPadDown, kPadDown | kPadLeft, kPadLeft, kPadLeft | kPadUp,
                                 kPadUp,   kPadUp | kPadRight, kPadRight, kPadRight | kPadDown};
  std::vector<PageEvent> events;
  for (int n = 0; n < 5; ++n) {
    for (int k = 0; k < 8; ++k) {
      const int frame = 60 + 100 * n + 2 * k;
      events.push_back({Event::PadCleared, frame, frame, int(spin[k]), 0, 0, 0, n});
    }
    events.push_back({Event::Motion, 74 + 100 * n, 74 + 100 * n, 7 + n, 300, 0, 0, n});
  }
  events.push_back({Event::Steer, 1614, 1632, 6500, 5500});
  events.push_back({Event::Steer, 2118, 2136, 6500, 9500, 0, 0, 1});
  return events;
}

const RulePage kRulePages[] = {
    {0, 0, "OPERATION", "operation.txt", 3, 3, 0, 0, {1200, 1800, 1820, 1840, 1860, 1880},
     {{Event::PadCleared, 0, 0, kPadRightDown}, {Event::Motion, 50, 50, 20, 45}, {Event::PadCleared, 250, 260, 0x200}},
     {{2, 84, 24, 801, 1099}},
     2400, 2400, 2400, 312, kOperationLines, 0, Next::Page, false, false},
    {1, 0, "SCORE", "score.txt", 3, 3, 0, 0,
     {100, 200, 300, 1600, 1620, 1640, 1660, 2600, 2620, 2640, 2660, 2680, 3400, 3410, 3420, 3430, 3440, 3450},
     {{Event::ScoreReset, 1700, 1700}, {Event::ScoreReset, 2700, 2700}, {Event::ScoreReset, 3500, 3500}},
     {{0, 2, 184, 1201, 1499}, {0, 2, 184, 2001, 2399}, {0, 2, 184, 3001, 3499}},
     3600, 3600, 3600, 344, kScoreLines, 0, Next::Page, false, false, true},
    {2, 0, "GROUND", "ground.txt", 0, 1, 0, 0,
     {0, 10, 20, 30, 40, 50, 60, 70, 80, 1200, 1210, 1220, 2000, 2400, 3560, 3900, 4000},
     {{Event::Pad, 20, 20, kPadRight},
      {Event::Pad, 1417, 1431, kPadLeft},
      {Event::Motion, 1800, 1800, 2, 60},
      {Event::Steer, 2382, 2400, 5500, 3500},
      {Event::Steer, 4542, 4590, 6500, 3500},
      {Event::Freeze, 2821, 3019},
      {Event::Freeze, 3061, 3559},
      {Event::Freeze, 5400, kForever}},
     {{2, 84, 24, 2821, 3019}, {3, 268, 155, 3061, 3559}},
     5400, 5400, 5400, 336, kGroundLines, 0, Next::Page, false, false},
    {3, 0, "CHAIN", "chain.txt", 5, 3, 0, 0, {50, 150, 200, 250, 300, 350, 3000, 3020, 3040, 3060, 3080, 3470, 3500},
     {{Event::Pad, 4110, 4110, kPadRightDown},
      {Event::Motion, 4120, 4120, 20, 60},
      {Event::Freeze, 851, 1399},
      {Event::Freeze, 1601, 1899},
      {Event::Freeze, 2101, 2399}},
     {{3, 220, 192, 851, 1399},
      {3, 244, 176, 851, 1399},
      {3, 268, 162, 851, 1399},
      {1, 216, 108, 1601, 1899},
      {1, 240, 92, 2101, 2399}},
     4200,
     4200, 4200, 348, kChainLines, 0, Next::Page, false, false, true, true},
    {4, 0, "HAPPY ONE", "happyone.txt", 3, 3, 0, 0, {0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550},
     {{Event::Pad, 1700, 1700, kPadRightDown},
      {Event::Motion, 1800, 1800, 20, 60},
      {Event::Motion, 2000, 2000, 20, 60},
      {Event::Motion, 2200, 2200, 20, 100}},
     {},
     2200, 2400,
     2500, 312, kHappyOneLines, 0, Next::List, false, true},
    {5, 0, "TRIAL MODE", "trial.txt", 3, 3, 0, 0, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700},
     {{Event::PadCleared, 0, 0, kPadRightDown}, {Event::Motion, 1860, kForever, 15, 300}, {Event::Fill, 1860, kForever}},
     {},
     2800, 2800, 2800, 313, kTrialLines, 0, Next::Part, true, false, true, true},
    {5, 1, "TRIAL MODE", "trial.txt", 3, 3, 125, 18, {300, 300, 300, 300, 1900, 1900, 1900, 1900, 3700, 3700, 3700, 3900, 3900, 3900, 4100, 4100, 4100},
     {{Event::ScoreReset, 1700, 1700},
      {Event::ScoreReset, 4200, 4200},
      {Event::Place, 3600, 3600, 4, 3},
      {Event::Freeze, 4519, 4717},
      {Event::Freeze, 4767, 4965},
      {Event::Freeze, 5001, 5199}},
     {{0, 2, 184, 1201, 1499},
      {0, 2, 184, 3001, 3599},
      {1, -28, -22, 4528, 4631, true},
      {1, -28, -22, 4776, 4879, true},
      {1, -30, -22, 5024, 5127, true},
      {1, -32, -22, 5344, 5477, true}},
     6000, 6000, 6000, 313, kTrialLines, 3000, Next::Part, true, false, true, true},
    {5, 2, "TRIAL MODE", "trial.txt", 3, 3, 375, 35, {15, 30, 45, 60, 75, 90, 105, 120, 135, 150, 165, 180, 195, 210, 225, 240, 255, 270, 285, 300, 315, 330, 345, 360, 375, 390, 405, 420, 435, 450, 465, 480, 495, 510, 525, 540, 555, 570, 585, 600, 615, 630, 645, 660, 675, 690, 705, 720},
     {{Event::PadCleared, 1657, 1671, kPadDown},
      {Event::PadCleared, 1673, 1687, kPadUp},
      {Event::PadCleared, 4400, 4400, kPadRightDown},
      {Event::Motion, 4400, 4400, 20, 60}},
     {},
     4800, 4800, 4800, 313, kTrialLines, 9000, Next::List, true, false, true, true},
    {6, 0, "BATTLE MODE", "battle.txt", 2, 2, 0, 0, {2800, 3000, 3200, 3400, 3600, 3800, 4000, 4200, 4400, 4600},
     {{Event::PadCleared, 60, 60, kPadUp | kPadRight, 0, 0, 0, 0},
      {Event::PadCleared, 62, 62, kPadRight, 0, 0, 0, 0},
      {Event::PadCleared, 64, 64, kPadRight | kPadDown, 0, 0, 0, 0},
      {Event::PadCleared, 66, 66, kPadDown, 0, 0, 0, 0},
      {Event::PadCleared, 68, 68, kPadDown | kPadLeft, 0, 0, 0, 0},
      {Event::PadCleared, 70, 70, kPadLeft, 0, 0, 0, 0},
      {Event::PadCleared, 72, 72, kPadLeft | kPadUp, 0, 0, 0, 0},
      {Event::PadCleared, 74, 74, kPadUp, 0, 0, 0, 0},
      {Event::PadCleared, 76, 76, kPadUp | kPadRight, 0, 0, 0, 0},
      {Event::PadCleared, 78, 78, kPadRight, 0, 0, 0, 0},
      {Event::PadCleared, 80, 80, kPadRight | kPadDown, 0, 0, 0, 0},
      {Event::Motion, 80, 80, 7, 300},
      {Event::PadCleared, 200, 200, kPadDown | kPadLeft, 0, 0, 0, 1},
      {Event::PadCleared, 202, 202, kPadLeft, 0, 0, 0, 1},
      {Event::PadCleared, 204, 204, kPadLeft | kPadUp, 0, 0, 0, 1},
      {Event::PadCleared, 206, 206, kPadUp, 0, 0, 0, 1},
      {Event::PadCleared, 208, 208, kPadUp | kPadRight, 0, 0, 0, 1},
      {Event::PadCleared, 210, 210, kPadRight, 0, 0, 0, 1},
      {Event::PadCleared, 212, 212, kPadRight | kPadDown, 0, 0, 0, 1},
      {Event::Motion, 212, 212, 8, 300, 0, 0, 1},
      {Event::PadCleared, 600, 600, kPadUp | kPadRight},
      {Event::PadCleared, 600, 600, kPadDown | kPadLeft, 0, 0, 0, 1},
      {Event::Motion, 700, 700, 20, 60},
      {Event::Motion, 700, 700, 20, 60, 0, 0, 1}},
     {{0, -4, 42, 1201, 1799},
      {3, 56, 42, 2101, 2399},
      {3, 454, 42, 3301, 3599},
      {0, -4, 42, 4401, 5399},
      {0, 394, 42, 4401, 5399},
      {3, 56, 42, 5801, 6199},
      {0, 394, 42, 5801, 6199}},
     6600, 6600, 6600, 17, kBattleLines, 0, Next::Part, true, false, false, false, 0, {5, 5}},
    {6, 1, "BATTLE MODE", "battle.txt", 2, 2, 275, 10, {},
     {},
     {{0, 346, 32, 801, 1199}},
     2400, 2400, 2400, 17, kBattleLines, 6600, Next::List, true, false, false, false, 0, {5, 5}},
    {7, 0, "WARS MODE", "wars.txt", 1, 1, 0, 0, {}, WarsGreetings(),
     {{2, 96, 4, 601, 1199}, {2, 96, 4, 1801, 2399}},
     4200, 4200, 4200, 312, kWarsLines, 0, Next::Part, true, false, false, false, 0, kWarsCells, -1, 0x03, 0x1C},
    {7, 1, "WARS MODE", "wars.txt", 1, 1, 175, 0, {}, {},
     {{2, 96, 4, 1001, 1599}},
     1800, 1800, 1800, 312, kWarsLines, 4200, Next::Part, true, false, false, false, 0, kWarsCells, -1, 0x03, 0x1C},
    {7, 2, "WARS MODE", "wars.txt", 1, 1, 250, 0, {},
     {{Event::Steer, 2238, 2256, 8500, 9500}, {Event::Freeze, 711, 1009}, {Event::Freeze, 1071, 1369}},
     {{2, 236, 68, 711, 1009}, {3, 238, 144, 1071, 1369}},
     3000, 3000, 3000, 312, kWarsLines, 6000, Next::Part, true, false, false, false, 0, kWarsCells, 0},
    {7, 3, "WARS MODE", "wars.txt", 1, 1, 375, 0, {},
     {{Event::Steer, 606, 624, 3500, 7500, 0, 0, 2}, {Event::Freeze, 833, 1114}, {Event::Freeze, 1131, 1409}},
     {{3, 194, 138, 816, 1329}, {1, 234, 12, 1601, 1799}},
     3600, 3600, 3600, 312, kWarsLines, 9000, Next::Part, true, false, false, false, 0, kWarsCells, 125},
    {7, 4, "WARS MODE", "wars.txt", 1, 1, 525, 0, {}, {},
     {{0, 2, 38, 481, 879}},
     1200, 1200, 1200, 312, kWarsLines, 12600, Next::List, true, false, false, false, 0, kWarsCells, -1, 0x01, 0x1E,
     kWarsPartFourLife},
    {8, 0, "PUZZLE MODE", "puzzle_a.txt", 4, 3, 0, 0, {},
     {{Event::PadCleared, 0, 0, kPadRightDown}, {Event::Motion, 0, 0, 15, 999}},
     {{1, 380, 168, 601, 1799}},
     2600, 2600, 2600, 9, kPuzzleLinesA, 0, Next::Part, true, false},
    {8, 1, "PUZZLE MODE", "puzzle_b.txt", 4, 3, 0, 0, {},
     {{Event::Motion, 300, 300, 3, 20},
      {Event::Motion, 490, 490, 3, 20},
      {Event::PadCleared, 601, 607, kPadUp},
      {Event::PadCleared, 612, 612, kPadLeft},
      {Event::PadCleared, 3313, 3327, kPadRight}},
     {{3, 264, 182, 101, 599}, {2, 234, 76, 1201, 1699}, {2, 44, 162, 2401, 3299}},
     3500, 3500, 3500, 9, kPuzzleLinesB, 0, Next::List, true, false},
    {9, 0, "SEVEN", "seven.txt", kNoWalker, kNoWalker, 0, 0, {},
     {{Event::Turn, 241, 1198, 0, 0, 0.05235988f, 0.02617994f}, {Event::TurnReset, 1199, 1199}},
     {},
     1200, 0, 1200, 313, kSevenLines, 0, Next::Part, true, false},
    {9, 1, "SEVEN", "seven.txt", 3, 3, 50, 0, {1200, 1210, 1220, 1230, 1760, 1770, 1780, 1790},
     {{Event::PadCleared, 0, 0, kPadRightDown}, {Event::Motion, 60, 60, 20, 120}},
     {{0, 194, 148, 601, 899}, {2, 274, 98, 601, 899}, {1, 188, 98, 901, 1199}, {3, 270, 144, 901, 1199}},
     1800, 1800, 1800, 313, kSevenLines, 1200, Next::Part, false, false, false, false, 0x123},
    {9, 2, "SEVEN", "seven.txt", 3, 3, 150, 8, {1200, 1210, 1220, 1230, 1240, 2340, 2350, 2360, 2370, 2380, 2390},
     {{Event::PadCleared, 0, 0, kPadRightDown}, {Event::Motion, 60, 60, 20, 120}},
     {{1, 160, 76, 1401, 1799}},
     2400, 2400, 2400, 313, kSevenLines, 3600, Next::Page, false, false, false, false, 0x123},
    {10, 0, "SLIDE", "slide.txt", 3, 1, 0, 0, {0, 1400, 1450, 3600, 3610, 3620},
     {{Event::Pad, 1500, 1500, kPadLeft}},
     {{0, 148, 172, 201, 599}, {0, 208, 164, 1901, 2499}, {0, 210, 196, 2601, 3199}, {0, 246, 180, 3801, 4199},
      {0, 114, 166, 4201, 4499}},
     5400, 5400, 5400, 313, kSlideLines, 0, Next::Part, true, false},
    {10, 1, "SLIDE", "slide.txt", 3, 3, 225, 6,
     {0, 900, 910, 920, 1600, 1610, 1620, 1630, 2400, 2410, 2420, 2430, 2440, 2900, 2910, 2920, 2930, 2940},
     {{Event::Pad, 0, 0, kPadRightDown}, {Event::Motion, 400, 400, 20, 60}},
     {{0, 264, 166, 1201, 1499}, {2, 260, 170, 1801, 2099}, {0, 140, 144, 2401, 2599}},
     3000, 3000, 3000, 313, kSlideLines, 5400, Next::List, false, false},
};
// The staff roll: its movie, played once with sound and shown.
constexpr int kKindCredit = 13;
const char kStaffRollMovie[] = "disc0:/PSP_GAME/USRDIR/dicer/pspdata/movie/dicer_stafroll.pmf";
constexpr int kMoviePlaying = 2;

// The DICE page: one die of each kind, turning, with its name and what it does.
constexpr int kKindDice = 11, kDiceKinds = 5;
constexpr int kDiceCameraPreset = 5;
constexpr float kDiceTurnX = 0.06544985f, kDiceTurnY = 0.03926991f;  // radians a frame
constexpr int kAngleSteps = 409;  // a start angle is one of 409 steps of a turn
const char* const kDiceNames[kDiceKinds] = {"NORMAL", "WOOD", "ICE", "STONE", "IRON"};

// The KEY page: the buttons and what they do, with their icons (Shift-JIS).
constexpr int kKindKey = 12;
constexpr int kTipsInputFrames = 6;  // frames before CIRCLE is taken on a TIPS page
const char* const kKeyLines[] = {
    "\x95\xfb\x8c\xfc\x83L\x81[\x81@\x81@\x81@\x81@\x81@\x81@\x83J\x81[\x83\x5c\x83\x8b\x88\xda\x93\xae\x81" "A\x83L\x83\x8d\x82\xcc\x88\xda\x93\xae",
    "<I0>\x83{\x83^\x83\x93\x81@\x81@\x81@\x81@\x81@\x81@\x8c\x88\x92\xe8",
    "<I1>\x83{\x83^\x83\x93\x81@\x81@\x81@\x81@\x81@\x81@\x83L\x83\x83\x83\x93\x83Z\x83\x8b",
    "<I2>\x83{\x83^\x83\x93\x81@\x81@\x81@\x81@\x81@\x81@\x8eg\x97p\x82\xb5\x82\xdc\x82\xb9\x82\xf1",
    "<I3>\x83{\x83^\x83\x93\x81@\x81@\x81@\x81@\x81@\x81@\x8eg\x97p\x82\xb5\x82\xdc\x82\xb9\x82\xf1",
    "\x82k\x83{\x83^\x83\x93\x81@\x81@\x81@\x81@\x81@\x81@\x8eg\x97p\x82\xb5\x82\xdc\x82\xb9\x82\xf1",
    "\x82q\x83{\x83^\x83\x93\x81@\x81@\x81@\x81@\x81@\x81@\x8eg\x97p\x82\xb5\x82\xdc\x82\xb9\x82\xf1",
    "\x82r\x82" "d\x82k\x82" "d\x82" "b\x82s\x83{\x83^\x83\x93\x81@\x83L\x83\x8d\x82\xcc\x90\xd8\x82\xe8\x91\xd6\x82\xa6\x81" "A\x83p\x83Y\x83\x8b\x96\xe2\x91\xe8\x90\xd8\x82\xe8\x91\xd6\x82\xa6",
    "\x82r\x82s\x82`\x82q\x82s\x83{\x83^\x83\x93\x81@\x81@\x83Q\x81[\x83\x80\x92\x86\x83|\x81[\x83Y",
};
const char kCircleEnds[] = "\x81i<I0>\x83{\x83^\x83\x93\x82\xc5\x8fI\x82\xed\x82\xe8\x82\xdc\x82\xb7\x81j";

ManualMenu& M() { return manualMenu; }
ManualRun& R() { return manualRun; }
int& Cursor() { return M().cursor[M().list]; }
const RulePage* FindPage(int kind, int part) {
  for (const RulePage& p : kRulePages)
    if (p.kind == kind && p.part == part) return &p;
  return nullptr;
}
bool RulePageRuns() { return FindPage(R().kind, R().part) != nullptr; }
bool CreditRuns() { return R().kind == kKindCredit; }
bool DicePageRuns() { return R().kind == kKindDice; }
const RulePage& Page() { return RulePageRuns() ? *FindPage(R().kind, R().part) : kRulePages[0]; }

void ShowHelp() { MessageSet("", kHelp[M().list][Cursor()]); }
void LogList() { platform::logf("dicer manual: list %d cursor %d", M().list, Cursor()); }

void ListChange(int list, int cursor) {
  M().changeFrames = kChangeFrames;
  M().targetList = list;
  M().targetCursor = cursor;
  M().openFrames = 0;
}

void StartPage(int kind) {
  sePlay(0);
  R().kind = kind;
  R().part = 0;
  gameState = kStateRoundStart;
}

void TopicInput(std::uint32_t pressed) {
  const int c = Cursor();
  if (((pressed & kPadCircle) && c == kExitRow[0]) || (pressed & kPadCross)) {
    sePlay(1);
    nextModeKind = kModeMenu;
    MODEchange();
  } else if ((pressed & kPadCircle) && c < 4) {
    sePlay(0);
    ListChange(c + 1, 0);
  } else if (pressed & kPadCircle) {
    StartPage(kKindCredit);
  }
}

void PageListInput(std::uint32_t pressed) {
  const int list = M().list, c = Cursor();
  if (((pressed & kPadCircle) && c == kExitRow[list]) || (pressed & kPadCross)) {
    sePlay(1);
    ListChange(0, list - 1);
  } else if (pressed & kPadCircle) {
    const int kind = ManualPageKind(list, c);
    if (kind >= 0) StartPage(kind);
    else sePlay(1);
  }
}

void SubMenuOverlay(vlib::graphics::v2dBase*);

void SubMenuInit() {
  sceneMask = 0;
  WarsAttackHooksDisconnect();
  hudMode.manualScene = 0;
  if (R().kind != kKindCredit) M().cursor[0] = 0;
  ShowHelp();
  modeRecords[kModeManual].overlay = SubMenuOverlay;
  M().openFrames = 0;
  M().changeFrames = 0;
  bgmPlay(kTuneManual);
  LogList();
}

void RunSubMenu() {
  if (M().changeFrames > 0) {
    if (--M().changeFrames == 0) {
      M().list = M().targetList;
      Cursor() = M().targetCursor;
      ShowHelp();
      LogList();
    }
  } else if (M().openFrames < kOpenFrames) {
    ++M().openFrames;
  }
  if (M().changeFrames > 0 || M().openFrames <= 5 * kExitRow[M().list] + 9) return;
  const std::uint32_t pressed = playerPads[0].pressed;
  const int rows = kExitRow[M().list] + 1;
  if (pressed & (kPadUp | kPadDown)) {
    Cursor() = (Cursor() + ((pressed & kPadUp) ? rows - 1 : 1)) % rows;
    sePlay(3);
    ShowHelp();
  } else if (M().list == 0) {
    TopicInput(pressed);
  } else {
    PageListInput(pressed);
  }
}


void DrawPanel(int v) {
  float o[5];
  for (int i = 0; i < 5; ++i) o[i] = OptionSlideOffset(v, i);
  const int list = M().list, exitRow = kExitRow[list];
  for (int i = 0; i < exitRow; ++i)
    if (v == 5 * (i + 1)) sePlay(70);
  MenuText("MANUAL", 303, 7 - o[4], 28, 15, kWhite, 3);
  if (list > 0) MenuText(kHeadings[list], 30, 21 - o[4], 23, 14, kYellow, 3);
  MenuText("EXIT", 51, 227 + o[4], 14, 10, MenuChoiceColour(Cursor() == exitRow, 5), 2);
  DrawMarkCell(400 + o[4], 198, 50);
  for (int i = 0; i < exitRow; ++i) {
    const bool current = Cursor() == i;
    const float x = o[i] - (current ? 16 : 0), y = 38.0f + 32.0f * float(i);
    DrawWindowFrame(RectF{42 + x, y, 400, 28}, kGrey, 8);
    MenuText(kRowNames[list][i], 51 + x, y + 8, 17, 12, MenuChoiceColour(current, 7), 2);
  }
}

void SubMenuOverlay(vlib::graphics::v2dBase*) {
  if (!GameStateIsActive()) return;
  const int v = M().changeFrames > 0 ? M().changeFrames : M().openFrames;
  if (v >= 3) DrawPanel(v);
  if (M().changeFrames == 0 && M().openFrames > 5 * kExitRow[M().list] + 9) {
    MessageUpdate();
    MessageDraw();
  }
}

void ReleaseEffects() {
  CellEffectReleaseAll();
  SmokeEffectReleaseAll();
  HappyOneEffectReleaseAll();
}

void LeavePage() {
  platform::logf("dicer manual: page %d part %d end %d", R().kind, R().part, R().frame);
  R().ended = true;
  gameState = kStateSubMenuEntry;
}

// The page's file from the manual's archive; false (logged) when it is missing or breaks a rule.
bool LoadPageData() {
  const vlibDataHandle entry = vlibDataFind(Page().file, modeArchive);
  std::int32_t size = 0;
  const char* text = entry != 0 ? static_cast<const char*>(vlibDataGetPointer(entry, &size)) : nullptr;
  std::string error = "missing";
  if (text != nullptr && ManualPageParse(std::string_view(text, std::size_t(size)), &R().data, &error)) return true;
  platform::logf("dicer manual: page %d file %s unusable: %s", R().kind, Page().file, error.c_str());
  return false;
}

void DropIn() {
  for (int n = 0; n < fieldContext.walkers; ++n) {
    WalkerRecord& w = walkers[n];
    const float standing = w.level == 1 ? -1000.0f : 0.0f;
    w.position[1] = standing - kDropStep * float(R().leadIn);
    w.animation = R().leadIn > 0 ? kMotionFall : kMotionStand;
  }
}

void PageOverlay(vlib::graphics::v2dBase*);

// The KEY page keeps the playing state the game start leaves: it has no walker and no lead-in,
// and has shown everything at once.
void StartKeyPage() {
  FieldModelsDetach(1);
  DiceModelsDetach(1);
  R().live = kLivePlaying;
  R().finished = true;
}

// The DICE page's five dice stand in a column in front of the view, each turned at random.
void StartDicePage() {
  StartKeyPage();
  constexpr float kTwoPi = 6.28318530718f;
  for (int i = 0; i < kDiceKinds; ++i) {
    DiceRecord& die = diceRecords[i];
    die.state = kDieStanding;
    die.kind = i;
    const float at[4] = {-1250, 4000, 6200 - 1600 * float(i), 1};
    for (int k = 0; k < 4; ++k) die.position[k] = at[k];
    for (int k = 0; k < 3; ++k) die.rotation[k] = float(vlibRand(kAngleSteps)) * kTwoPi / float(kAngleSteps);
    die.rotation[3] = 0.0f;
  }
  DiceModelsLoad(0);
  DiceModelsCreate(kDiceKinds);
}

// The staff roll plays instead of the manual's music, with nothing of the page drawn over it.
void StartCredit() {
  StartKeyPage();
  bgmStop();
  vlibMpegStart(kStaffRollMovie, 1, 0, 1);
}

// The PUZZLE page's two stages, as a player meets them in the PUZZLE mode: holes, dice (cell,
// code, kind 0 NORMAL .. 4 IRON), the walker's start, the step limit and the hint.
constexpr int kKindPuzzle = 8, kPuzzleCameraPreset = 4, kHole = 3;
constexpr int kPuzzleEndStepFrames = 75;  // frames
// BATTLE's page: a larger field, two walkers, four squares of face rights each.
constexpr int kKindBattle = 6, kBattleSide = 8, kBattleDice = 67, kBattleCameraPreset = 1, kBattleSquares = 4;
// WARS's page: five players on the largest field, attacking each other as in the mode.
constexpr int kKindWars = 7, kWarsSide = 10, kWarsDice = 100, kWarsCameraPreset = 2;
constexpr float kWarsGaugeX = 52, kWarsGaugeY = 52;  // pixels: the gauges' centre

// The page plays WARS's rules: its attacks fly as the mode's do, every slot takes part, and no
// damage or attack of an earlier round is still pending.
void StartWarsPage() {
  WarsAttackHooksConnect();
  warsRound.playerCount = kWarsSlots;
  WRroundReset();
  AttackFlyReset();
}
struct DemoStage {
  bool column0Floor;  // stage B keeps column 0 as floor
  bool holeAt42;
  std::vector<PuzzleDie> dice;
  int steps, hintFace, hintCount;
};
const DemoStage kDemoStages[2] = {
    {false, false, {{2, 2, 0x564, 0}, {4, 3, 0x415, 0}, {1, 3, 0x462, 0}, {2, 3, 0x415, 0}}, 4, 4, 4},
    {true, true, {{0, 3, 0x541, 3}, {1, 2, 0x263, 1}, {2, 2, 0x536, 0}, {2, 3, 0x513, 4}, {3, 4, 0x564, 2}}, 7, 5, 5}};

// Stage A for the first part, stage B for every later one; the mode counts the dice records from
// 0 that stand on the field.
void BuildDemoStage(int part) {
  const DemoStage& s = kDemoStages[part == 0 ? 0 : 1];
  const int w = fieldContext.width, h = fieldContext.height;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x == 0 && !s.column0Floor) || x >= w - 2 || y == 0 || y >= h - 2 || (s.holeAt42 && x == 4 && y == 2))
        FieldSetCell(x, y, kHole);
  for (std::size_t i = 0; i < s.dice.size(); ++i) DiceSetup(int(i), s.dice[i].x, s.dice[i].y, s.dice[i].code, s.dice[i].kind);
  PuzzleSetStart(4, 3, s.steps);
  puzzle.stepTotal = s.steps;
  PuzzleSetHint(s.hintFace, s.hintCount);
  int count = 0;
  while (count < kDiceRecords && diceRecords[count].cellX > 0) ++count;
  fieldContext.diceRecords = count;
  modeRecords[kModeManual].dice = count;
}

// SEVEN's first part shows one die alone, in the air above the field's middle, square to the view.
constexpr float kBigDieAt[4] = {4000, -1000, 4000, 1};
void ShowBigDie() {
  DiceRecord& die = diceRecords[0];
  die.state = kDieStanding;
  die.kind = 0;
  die.code = 0x123;
  for (int i = 0; i < 4; ++i) die.position[i] = kBigDieAt[i], die.rotation[i] = 0.0f;
}

// A RULE page: its file, the walker on its start cell and the field's models, then the lead-in.
bool StartRulePage() {
  if (!LoadPageData()) return false;
  R().scriptIndex[0] = Page().scriptStart;
  R().diceIndex = Page().diceStart;
  if (Page().cellX == kNoWalker) {
    ShowBigDie();
    PuzzleSceneBuild(1);
    R().live = kLivePlaying;
    return true;
  }
  if (Page().standOn != 0) DicePut(Page().cellX, Page().cellY, std::uint16_t(Page().standOn), 0);
  if (R().kind == kKindPuzzle) BuildDemoStage(R().part);
  else WalkerPlaceCell(0, Page().cellX, Page().cellY);
  const std::vector<int>& cells = Page().otherCells;
  for (std::size_t i = 0; i + 1 < cells.size(); i += 2) {
    const int n = int(i / 2) + 1;
    WalkerPlaceCell(n, cells[i], cells[i + 1]);
    R().scriptIndex[n] = n >= 2 && Page().laterStart >= 0 ? Page().laterStart : Page().scriptStart;
  }
  if (Page().startLife > 0)
    for (int n = 0; n < fieldContext.walkers; ++n) walkers[n].life = Page().startLife;
  if (R().kind == kKindWars) StartWarsPage();
  if (R().kind == kKindBattle) {
    for (int& squares : battleRights.count) squares = kBattleSquares;
    BTrightsReset();
    BTrightEffectsReset();
  }
  PuzzleSceneBuild(1);
  R().leadIn = kLeadInFrames;
  R().live = kLiveLeadIn;
  return true;
}

void InitGame() {
  ReleaseEffects();
  ModeRecord& r = modeRecords[kModeManual];
  const bool bigDie = RulePageRuns() && Page().cellX == kNoWalker;
  r.walkers = RulePageRuns() && !bigDie ? 1 + int(Page().otherCells.size() / 2) : 0;
  r.fieldWidth = r.fieldHeight = R().kind == kKindBattle ? kBattleSide : R().kind == kKindWars ? kWarsSide : 7;
  r.dice = bigDie                      ? 1
           : DicePageRuns()            ? kDiceKinds
           : R().kind == kKindBattle   ? kBattleDice
           : R().kind == kKindWars     ? kWarsDice
                                       : 52;
  r.cameraPreset = DicePageRuns() ? kDiceCameraPreset : R().kind == kKindPuzzle ? kPuzzleCameraPreset
                   : R().kind == kKindBattle  ? kBattleCameraPreset
                   : R().kind == kKindWars    ? kWarsCameraPreset
                                              : 0;
  WarsAttackHooksDisconnect();
  // The field's reset puts BATTLE's and WARS's start dice by the page it is told.
  fieldContext.manualPage = R().kind;
  RoundFieldReset();
  manualDemoKind = R().kind;
  hudMode.manualScene = R().kind;
  GameInit();
  const int kind = R().kind;
  const int part = R().part;
  R() = ManualRun{};
  endState = EndState{};  // a part is a new round: the last one's end is over
  R().kind = kind;
  R().part = part;
  // PUZZLE's second stage starts with the round's end-step counter at a whole end step (75
  // frames), so nothing that reads it sees the first stage's run-out end.
  if (kind == kKindPuzzle && part > 0) endState.stepFrames = kPuzzleEndStepFrames;
  if (CreditRuns()) {
    StartCredit();
  } else if (DicePageRuns()) {
    StartDicePage();
  } else if (!RulePageRuns()) {
    StartKeyPage();
  } else if (!StartRulePage()) {
    gameState = kStateSubMenuEntry;
    return;
  }
  r.overlay = PageOverlay;
  R().drawDelay = kDrawDelayFrames;
  sceneMask = kScenePageStart;
  ChainPopupReset();
  platform::logf("dicer manual: page %d part %d start", R().kind, R().part);
}

constexpr int kKindTrial = 5, kTrialFullDice = 49;
constexpr int kCueCleared = 40, kCueOutOfSteps = 41;
constexpr int kEndPuzzleCleared = 16, kEndPuzzleFailed = 32;

// The PUZZLE page ends its round as the mode does: cleared once no die stands, failed once the
// steps are used up.
void PuzzleEnds() {
  bool cleared = true;
  for (int n = 0; n < DiceUsed(); ++n)
    if (diceRecords[n].state != kDieEmpty && !(diceRecords[n].state & kMaskVanishing)) cleared = false;
  if (!cleared && walkers[0].stepsLeft > 0) return;
  sePlay(cleared ? kCueCleared : kCueOutOfSteps);
  GameEndStart(cleared ? kEndPuzzleCleared : kEndPuzzleFailed);
  ReleaseEffects();
}

// TRIAL's page ends its round as the mode does once 49 dice stand.
void PlayStep() {
  if (R().ended) return;
  common_EndPro();
  const bool playing = (R().live & kLivePlaying) && endState.kind == 0 && gameState == kStatePlay;
  if (playing && R().kind == kKindTrial && DiceCountState(kDieStanding) >= kTrialFullDice) {
    GameEndStart(kEndFieldFull);
    ReleaseEffects();
  }
  if (playing && R().kind == kKindPuzzle) PuzzleEnds();
}

void PutDice() {
  const std::vector<int>& frames = Page().diceFrames;
  const auto due = [&] {
    const std::size_t i = std::size_t(R().diceIndex - Page().diceStart);
    return i < frames.size() && std::size_t(R().diceIndex) < R().data.dice.size() && frames[i] == R().frame;
  };
  while (due()) {
    const ManualDie& d = R().data.dice[std::size_t(R().diceIndex++)];
    DicePut(d.x, d.y, d.code, 0);
  }
}

// TRIAL's field fill: from the fill cursor on in row order, the first cell without a die gets one
// of any orientation; the cursor stays there. A full field gets nothing.
void FillNextCell() {
  const int width = fieldContext.width, cells = width * fieldContext.height;
  for (int& i = R().fillCursor; i < cells; ++i) {
    if (CellAt(i % width + 1, i / width + 1).die != kNoDie) continue;
    DicePut(i % width, i / width, DiceRandomOrientation(0), 0);
    return;
  }
}

void Fire(const PageEvent& e) {
  PlayerPad& pad = playerPads[e.player];
  switch (e.what) {
    case Event::PadCleared: pad = PlayerPad{}; [[fallthrough]];
    case Event::Pad: pad.held |= std::uint32_t(e.a); break;
    case Event::Motion: WalkerSetScriptCell(e.player, e.a, e.b); break;
    case Event::Freeze: R().frozen = true; break;
    case Event::ScoreReset: walkers[0].score = 0; break;
    case Event::Steer:
      pad = PlayerPad{};
      WalkerSteerTo(e.player, float(e.a), float(e.b));
      pad.held = fieldContext.padHeld[e.player];
      break;
    case Event::Fill:
      if (R().frame % kFillFrames == 0) FillNextCell();
      break;
    case Event::Place: WalkerPlaceCell(0, e.a, e.b); break;
    case Event::Turn:
    case Event::TurnReset:
      for (int n = 0; n < DiceUsed(); ++n) {
        float* r = diceRecords[n].rotation;
        r[0] = e.what == Event::Turn ? r[0] + e.turnX : 0.0f;
        r[1] = e.what == Event::Turn ? r[1] + e.turnY : 0.0f;
        r[2] = e.what == Event::Turn ? r[2] : 0.0f;
      }
      break;
  }
}

// After the end countdown the next page or part starts, or the list comes back; the list's cursor
// follows an automatic advance to the next page.
void PartEnded() {
  platform::logf("dicer manual: page %d part %d end %d", R().kind, R().part, R().frame);
  const Next next = Page().next;
  if (next == Next::List) {
    R().ended = true;
    gameState = kStateSubMenuEntry;
    return;
  }
  if (next == Next::Page) {
    ++R().kind;
    ++Cursor();
    R().part = 0;
  } else {
    ++R().part;
  }
  gameState = kStateRoundStart;
}

void RunRulePage() {
  ManualRun& run = R();
  if (run.endCountdown > 0) {
    if (--run.endCountdown == 0) PartEnded();
    return;
  }
  const bool byItself = Page().endsItself && run.frame >= Page().finishFrame;
  if (byItself && Page().next == Next::List) return LeavePage();
  if (byItself || (run.frame >= Page().finishFrame && (playerPads[0].pressed & kPadCircle))) {
    if (!byItself) sePlay(0);
    run.endCountdown = kEndFrames;
    sceneMask = 0;
    return;
  }
  if (run.frame == Page().finishFrame) run.finished = true;
  if (run.frame < Page().scriptUntil) {
    for (std::size_t n = 0; n <= run.data.others.size() && n < std::size(run.scriptIndex); ++n) {
      if (!(Page().scriptedMask & (1 << n))) continue;
      const std::vector<std::int16_t>& script = n == 0 ? run.data.script : run.data.others[n - 1];
      run.scriptIndex[n] = calcSCRIPT(playerPads[n], run.command[n], script, run.scriptIndex[n], run.frame);
    }
  }
  for (int n = 0; n < kPlayers; ++n)
    if (Page().clearedPads & (1 << n)) playerPads[n] = PlayerPad{};
  // A stopped counter stays on one frame: its one-off events have fired already.
  const bool counting = run.frame < Page().countUntil;
  for (const PageEvent& e : Page().events)
    if (run.frame >= e.first && run.frame <= e.last && (counting || e.what == Event::Freeze)) Fire(e);
  if (!counting) return;
  PutDice();
  ++run.frame;
}

void RunKeyPage() {
  if (DicePageRuns())
    for (int n = 0; n < kDiceKinds; ++n) diceRecords[n].rotation[0] += kDiceTurnX, diceRecords[n].rotation[1] += kDiceTurnY;
  if (R().frame >= kTipsInputFrames && (playerPads[0].pressed & kPadCircle)) {
    sePlay(0);
    LeavePage();
    return;
  }
  ++R().frame;
}

// The staff roll runs while the movie plays; CIRCLE or CROSS from its frame 6 stops it with cue 0,
// its end (or a movie that never plays) without. Either way the manual's music comes back.
void RunCredit() {
  const bool skip = R().frame >= kTipsInputFrames && (playerPads[0].pressed & (kPadCircle | kPadCross));
  if (!skip && vlibMpegGetState() == kMoviePlaying) {
    ++R().frame;
    return;
  }
  vlibMpegUpdate();
  bgmPlay(kTuneManual);
  if (skip) sePlay(0);
  LeavePage();
}

void RunPage() {
  if (CreditRuns()) return RunCredit();
  if (R().live & kLiveLeadIn) {
    if (--R().leadIn <= 0) {
      DropIn();  // the walkers land on their cells as the field starts playing
      R().live = kLivePlaying;
      sceneMask = kScenePage;
    }
    return;
  }
  if (R().endCountdown == 0 && (playerPads[0].pressed & kPadCross)) {
    sePlay(1);
    endState = EndState{};
    LeavePage();
    return;
  }
  R().frozen = false;
  if (!RulePageRuns()) return RunKeyPage();
  RunRulePage();
  if (R().frozen || !(R().live & kLivePlaying) || gameState != kStatePlay) return;
  for (int n = 0; n < kPlayers; ++n) fieldContext.padHeld[n] = playerPads[n].held;
  WalkerUpdateAll();
}

void LateStep() {
  if (R().frozen || R().endCountdown > 0 || gameState != kStatePlay || !(R().live & kLivePlaying)) return;
  DiceUpdateAll();
  SeDelayUpdate();
  ChainPopupUpdate();
  ++fieldContext.frame;
}

// Cells of the common sheets (the mode's own sheets hold other pictures at these numbers): the
// direction keys 18-21 and the pointer marks 34-37 of sheet 0, the CIRCLE and CROSS icons 41 and
// 42 of sheet 1. A cell outside its sheet's table draws nothing.
constexpr int kKeyCells = 18, kMarkCells = 34, kCircleCell = 41, kCrossCell = 42;
constexpr float kHeldKey[4] = {1.0f, 0.7f, 0.7f, 1.0f}, kWhiteCell[4] = {1, 1, 1, 1};

void Cell(int sheet, int cell, const float* colour, float x, float y, float w, float h) {
  const vlibPictureSheet* s = commonSheets[sheet];
  if (s != nullptr && cell >= 0 && cell < s->cellCount) vlibPictureSheet::DrawCellSized(s, cell, colour, 0, x, y, w, h);
}

// The direction keys pad 0 holds this frame (what the script presses) in red, the others white.
void DrawPadKeys() {
  const std::uint32_t bits[4] = {kPadLeft, kPadRight, kPadUp, kPadDown};
  const RectF at[4] = {{40, 64, 24, 16}, {64, 64, 24, 16}, {56, 48, 16, 24}, {56, 72, 16, 24}};
  for (int k = 0; k < 4; ++k)
    Cell(0, kKeyCells + k, (playerPads[0].held & bits[k]) ? kHeldKey : kWhiteCell, at[k].x, at[k].y, at[k].width,
         at[k].height);
}

// The marks blink with a period of 60 frames.
void DrawMarks() {
  if ((R().frame / 30) % 2 == 0) return;
  for (const PageMark& m : Page().marks)
    if (R().frame >= m.first && R().frame <= m.last) {
      float x = 0, y = 0;
      if (m.nearPopup) HudPopupAnchor(x, y);
      Cell(0, kMarkCells + m.mark, kWhiteCell, x + m.x, y + m.y, 32, 32);
    }
}

// CROSS EXIT, with CIRCLE "/" before it where CIRCLE ends the page too; the pages draw it at the
// right edge from height `top`.
void DrawFooter(bool withCircle, float top) {
  if (withCircle) {
    Cell(1, kCircleCell, kWhiteCell, 328, top, 24, 24);
    DrawFontString(RectF{356, top + 2, 12, 19}, kWhite, "/", false, 0);
  }
  Cell(1, kCrossCell, kWhiteCell, 376, top, 24, 24);
  DrawFontString(RectF{409, top + 7, 15, 9}, kWhite, "EXIT", false, 2);
}

// The score pages' SCORE with player 0's shown score, rolling toward the real one.
void DrawScore() {
  DrawFontString(RectF{8, 155, 15, 9}, PresetColour(5, false), "SCORE", false, 2);
  DrawFontNumberDigits(RectF{8, 171, 16, 9}, kWhite, R().shownScore, 8, false, 2);
}

// The chain count of player 0 where the TRIAL screen shows it.
void DrawChain() {
  DrawOutlinedText("CHAIN", 20, 84, 10, 12, PresetColour(5, false));
  ColorF c = PresetColour(0, false);
  c.r *= 0.625f, c.g *= 0.625f, c.b *= 0.625f;
  DrawOutlinedDigits(walkers[0].chain, 3, 84, 82, 12, 16, c);
}

bool GameModePage() { return R().kind >= kKindTrial && R().kind <= kKindPuzzle; }

// PUZZLE's window sits top left over the field, its footer bottom right, clear of the step panel.
void DrawPuzzleTexts() {
  DrawBlueWindow(RectF{8, 8, 272, 56}, 9);
  const ManualLines shown = ManualShownLines();
  DrawKanjiLinesUpper(shown.upper, shown.lower);
  Cell(1, kCrossCell, kWhiteCell, 304, 224, 24, 24);
  DrawFontString(RectF{337, 231, 15, 9}, kWhite, "EXIT", false, 2);
  DrawMarks();
}

void DrawTexts() {
  if (R().kind == kKindPuzzle) return DrawPuzzleTexts();
  DrawBlueWindow(RectF{200, 208, 272, 56}, 9);
  const ManualLines shown = ManualShownLines();
  DrawKanjiLinesLower(shown.upper, shown.lower);
  const bool last = R().finished && Page().next == Next::List;
  // The game-mode pages play by themselves: no keys to follow.
  if (!R().finished && !GameModePage()) DrawPadKeys();
  if (R().finished && !last) {
    Cell(1, kCircleCell, kWhiteCell, 376, 136, 24, 24);
    DrawFontString(RectF{409, 143, 15, 9}, kWhite, "NEXT", false, 2);
  }
  DrawFooter(last, 168);
  DrawMarks();
}

// The TIPS pages' titles sit top left, the footer top right, the page below.
void DrawTipsTitles(const char* name) {
  MenuText("MANUAL", 9, 12, 28, 15, kWhite, 3);
  MenuText(name, 197, 16, 15, 9, kYellow, 2);
  DrawFooter(true, 8);
}

// Each die's name and its two lines to the right of where it turns.
void DrawDicePage() {
  DrawTipsTitles("DICE");
  for (int i = 0; i < kDiceKinds; ++i) {
    const float y = 46.0f + 44.0f * float(i);
    DrawFontString(RectF{57, y, 15, 9}, kYellow, kDiceNames[i], false, 2);
    DrawKanjiString(RectF{72, y + 10, 16, 16}, kWhite, kDiceKindLines[i].upper, 1);
    DrawKanjiString(RectF{72, y + 26, 16, 16}, kWhite, kDiceKindLines[i].lower, 1);
  }
}

void DrawKeyPage() {
  DrawTipsTitles("KEY");
  for (int i = 0; i < int(std::size(kKeyLines)); ++i) DrawKanjiTextIcons(kKeyLines[i], 8, 56.0f + 16.0f * float(i), 16, 16, 1);
}

// The lives change and the attacks fly once a frame while the round goes on; the gauges show the
// leader's animation.
void DrawWarsInfo() {
  if (endState.kind == 0 && (R().live & kLivePlaying)) {
    WRlifeStep(R().frame);
    AttackFlyUpdate();
  }
  HudShow();
  DrawManualLifeGauges(WRroundWinner(), kWarsGaugeX, kWarsGaugeY);
}

void PageOverlay(vlib::graphics::v2dBase*) {
  if (!GameStateIsActive() || R().ended) return;
  if (R().drawDelay > 0 && --R().drawDelay == 0) sceneMask = kScenePage;
  R().shownScore += ScoreRollStep(R().shownScore, walkers[0].score);
  if (CreditRuns()) return;
  if (DicePageRuns()) return DrawDicePage();
  if (!RulePageRuns()) return DrawKeyPage();
  // PUZZLE's titles sit left, clear of its window and step panel, BATTLE's bottom left, clear of
  // the squares of face rights.
  const bool puzzle = R().kind == kKindPuzzle, battle = R().kind == kKindBattle;
  const float titleX = puzzle ? 7 : battle ? 22 : 303, titleY = puzzle ? 77 : battle ? 219 : 7;
  MenuText("MANUAL", titleX, titleY, 28, 15, kWhite, 3);
  MenuText(Page().name, Page().nameX, titleY + 28, 15, 9, kYellow, 2);
  if (R().live & kLiveLeadIn) {
    sceneMask = kSceneLeadIn;
    DropIn();
    return;
  }
  EndScreenDim();
  if (Page().showsScore) DrawScore();
  if (Page().showsChain) DrawChain();
  if (R().kind == kKindPuzzle) {
    PZdrawPlayPanel(0);
    PZdrawStepGauge(0);
  }
  if (battle) {
    HudShow();
    for (float x : {26.0f, 424.0f}) DrawFontString(RectF{x, 51, 8, 4}, GreyColour(0.875f), "INFO", false, 1);
  }
  if (R().kind == kKindWars) DrawWarsInfo();
  DrawTexts();
}

void Exit() {
  bgmStop();
  WarsAttackHooksDisconnect();
  R().data = ManualPageData{};
  EffectsReleaseAll();
}

}  // namespace

int ManualPageKind(int list, int cursor) {
  if (list < 1 || list >= kManualLists || cursor < 0 || cursor >= kExitRow[list]) return -1;
  const int kind = kKindBase[list] + cursor;
  return FindPage(kind, 0) != nullptr || kind == kKindKey || kind == kKindDice ? kind : -1;
}

ManualLines ManualShownLines() {
  if (!RulePageRuns()) return {"", ""};
  const RulePage& p = Page();
  if (p.circleLineOnceDone && R().frame >= p.finishFrame) return {"", kCircleEnds};
  // A part that passes on by itself keeps its own last entry until the next part starts.
  const int frame = p.endsItself ? std::min(R().frame, p.finishFrame - 1) : R().frame;
  const int entry = std::min((frame + p.textOffset) / kTextFrames, int(p.lines.size()) - 1);
  return p.lines[entry];
}

void MNinitMode() {
  ModeRecord& r = modeRecords[kModeManual];
  ModeRecordFill(&r, 7, 7, 2, 51, 0);
  r.cameraPreset = 0;
  CameraReset(2);
  CameraReset(3);
  // The record leaves the manual's pace open: its walkers go at PUZZLE's, one cell in 7.7 frames.
  r.walkerSpeed = kPuzzleWalkerSpeed;
  r.subMenuInit = SubMenuInit;
  r.subMenu = RunSubMenu;
  r.roundStart = InitGame;
  r.play1 = PlayStep;
  r.late1 = RunPage;
  r.late2 = LateStep;
  r.exit = Exit;
  manualMenu = ManualMenu{};
  manualRun = ManualRun{};
  sceneMask = 0;
  MessageInit("", kHelp[0][0]);
}
