// The darts play scene: set-up, game start, the per-frame run (end wait, opening flight, pause
// menu) and turn1 with the gauges, the 13-frame flight and the hit.
#include "games/darts/darts_play.h"

#include "engine/kit/kitpad.h"
#include "engine/kit/kitrandom.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"
#include "games/darts/darts_game.h"
#include "games/darts/darts_hud.h"
#include "games/darts/darts_models.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/scene/game.h"
#include "games/framework/sound/se.h"

// Runs a darts game as a state machine that PLrunGame steps once per call through turn1. A turn
// waits in state 0, then each dart slides in (1), is aimed (2), thrown (3, human only), flies (4)
// and shows its result (5), after which play returns to 1 for the next dart or 0 for the next
// player. The state lives in dartsGame, while dartRecords and meterPositions carry the poses to
// the models. PLinitGame must run first, because it makes initTurn reset the whole game.
DartRecord dartRecords[kDarts];
MeterPosition meterPositions[kMeters];

namespace {

constexpr float kIntroSeconds = 5.0f;
// A fixed step, so the opening is timed by calls of PLrunGame and not by a clock.
constexpr float kFrameSeconds = 1.0f / 30.0f;
constexpr float kRestY = -210.0f, kRestZ = -130.0f;  // a dart in hand
// From -130, 13 steps of 10 land exactly on 0, which Fly tests for equality. Change the rest
// depth, this step and kFlightFrames together.
constexpr float kFlightStep = 10.0f;                 // world units of z per frame
constexpr float kFlightFrames = 13.0f;
// The timer starts at 90 and drops before the test, so a key first counts on the 30th result
// frame, at 60.
constexpr int kResultSkipBelow = 61;  // frames: a human may cut the result short below this

// Gauge values at reset and their swing (world units).
constexpr float kAimReset = -170.0f, kAimTop = -140.0f, kAimBottom = -200.0f, kAimStep = 2.0f;
// In steps of 2 the left power passes its end on the 33rd step, at 41.
constexpr float kLeftPowerReset = -25.0f, kLeftPowerEnd = 40.0f;
// The right power stands at -40 after 33 steps, which is not yet past the end; the 34th gives -42
// and is.
constexpr float kRightPowerReset = 26.0f, kRightPowerEnd = -40.0f;
constexpr float kFrameX = 39.0f;
// The fixed meter marks the chosen aim height, and the running one follows the moving values.
enum : int { kMeterFrame = 0, kMeterFixed = 1, kMeterRunning = 2 };

// Sound-effect cues.
enum : int { kSeThrow = 0, kSeHit = 1, kSeBooked = 5, kSeFlightEnd = 7 };

DartsGame& G() { return dartsGame; }
std::uint32_t Held() { return kitPadRecords[0].held; }
std::uint32_t Pressed() { return kitPadRecords[0].pressed; }
// Valid only once a dart of the turn has been thrown; before that dartIndex is -1.
DartRecord& CurrentDart() { return dartRecords[G().dartIndex]; }

void PlaceMeter(int m, float x, float y, float z) { meterPositions[m] = {{x, y, z, 0}}; }
void MeterDepth(int m, float z) { meterPositions[m].v[2] = z; }

void ResetGauges() {
  DartsGame& g = G();
  g.leftPower = kLeftPowerReset, g.leftAimY = kAimReset;
  g.rightPower = kRightPowerReset, g.rightAimY = kAimReset;
  g.leftPhase = g.rightPhase = 0;
  for (int m = 0; m < kMeters; ++m) MeterDepth(m, kMeterHidden);
}

// Runs from initTurn for the first turn of a game. The gauge side is read here but not reset.
void ResetGame() {
  DartsGame& g = G();
  const float side = g.gaugeSide == 0 ? -1.0f : 1.0f;
  PlaceMeter(kMeterFrame, side * kFrameX, kAimReset, kMeterShown);
  PlaceMeter(kMeterFixed, -10, kAimReset, kMeterHidden);
  PlaceMeter(kMeterRunning, side * 26.0f, kAimReset, kMeterShown);
  for (auto& row : g.marks)
    for (std::int32_t& m : row) m = 0;
  g.round = 1;
  g.gameOver = 0;
  g.currentPlayer = 0;
  setDartsPlayer(0);
  g.bannerFrames = 0;
  // Fills every slot up to kMaxPlayers, whatever the number taking part.
  for (int p = 0; p < kMaxPlayers; ++p) {
    g.rank[p] = 0;
    g.score[p] = g.turnStartScore[p] = dartsStartScore();
  }
}

// The aim swings between -202 and -138 while unfixed; a fixed aim runs the power instead, which
// starts the gauge over when it runs past its end.
struct Gauge {
  // These references point into dartsGame, so a Gauge passed by value still changes the game's own
  // values.
  float& aimY;
  float& power;
  // 0 is aim rising, 1 aim falling, 2 aim fixed with the power running.
  std::int32_t& phase;
  float powerReset, powerStep;
  // A function, because the left power grows towards its end and the right power falls towards its
  // own.
  bool (*pastEnd)(float power);
  const char* aimLog;
  const char* throwLog;
};

void StepGauge(Gauge& gauge) {
  switch (gauge.phase) {
    case 0:
      gauge.aimY += kAimStep;
      if (gauge.aimY > kAimTop) gauge.phase = 1;
      break;
    case 1:
      gauge.aimY -= kAimStep;
      if (gauge.aimY < kAimBottom) gauge.phase = 0;
      break;
    default:
      gauge.power += gauge.powerStep;
      // Running out of power loses the fixed aim too, so the player has to aim again.
      if (gauge.pastEnd(gauge.power)) {
        gauge.phase = 0;
        MeterDepth(kMeterFixed, kMeterHidden);
        gauge.aimY = kAimReset;
        gauge.power = gauge.powerReset;
      }
  }
}

// Both gauges take their presses from left (0x0080). Returns true when the dart was thrown.
bool UpdateGauge(Gauge gauge) {
  DartsGame& g = G();
  bool thrown = false;
  // The throw is tested before the aim press, so one press can't both fix the aim and throw.
  if ((Pressed() & kPadLeft) && gauge.phase == 2) {
    fwLog(gauge.throwLog, g.gaugeSide);
    g.throwAimX = gauge.power;
    // Turns the height into an offset from the gauge's middle: -160 becomes 10.
    g.throwAimY = gauge.aimY + 170.0f;
    if (g.dartIndex < 2) {
      onSound(kSeThrow);
      g.turnState = 3;
      g.dartIndex += 1;
      thrown = true;
    }
  } else if (Pressed() & kPadLeft) {
    meterPositions[kMeterFixed].v[1] = gauge.aimY;
    MeterDepth(kMeterFixed, kMeterShown);
    gauge.phase = 2;
    fwLog(gauge.aimLog, g.gaugeSide);
  }
  // Also steps in the frame of a press: fixing the left aim moves its power from -25 to -23 at
  // once. A throw has already copied its values above.
  StepGauge(gauge);
  meterPositions[kMeterRunning].v[0] = gauge.power;
  meterPositions[kMeterRunning].v[1] = gauge.aimY;
  return thrown;
}

// The throw from an aim with the shared scatter: x drawn first.
void SetThrow(float aimX, float aimY) {
  DartsGame& g = G();
  DartRecord& dart = CurrentDart();
  const float r1 = float(vlibRand(g.scatter));
  const float r2 = float(vlibRand(g.scatter));
  // Taking off half the scatter centres the spread on the aim: a draw of 15 with scatter 20 moves
  // the throw by 5.
  dart.throwX = r1 - float(g.scatter) * 0.5f + aimX;
  dart.throwY = r2 - float(g.scatter) * 0.5f + aimY;
  g.turnState = 4;
}

// Nine significant digits are enough to read a float back exactly.
void LogBooking() {
  const DartsGame& g = G();
  const DartRecord& d = CurrentDart();
  const int* m = g.marks[g.currentPlayer];
  fwLog("dart vcount=%d player=%d round=%d dart=%d hit=%.9g,%.9g target=%d multiplier=%d points=%d score=%d "
        "bust=%d lastMarks=%d noScore=%d marks=%d,%d,%d,%d,%d,%d,%d\n",
        vlibGetVcount(), g.currentPlayer, g.round, g.dartIndex, double(d.hitX), double(d.hitY), g.dartTarget, g.multiplier,
        g.dartPoints, g.score[g.currentPlayer], g.bust, g.lastMarks, g.noScore, m[0], m[1], m[2], m[3], m[4],
        m[5], m[6]);
}

void LogGameOver() {
  const DartsGame& g = G();
  fwLog("gameOver=%d vcount=%d rule=%d round=%d ranks=%d,%d,%d,%d scores=%d,%d,%d,%d\n", g.gameOver,
        vlibGetVcount(), gameSettings.darts.rule, g.round, g.rank[0], g.rank[1], g.rank[2], g.rank[3], g.score[0], g.score[1], g.score[2], g.score[3]);
}

void Hit() {
  DartsGame& g = G();
  DartRecord& dart = CurrentDart();
  onSound(kSeHit);
  dart.hitX = dart.position[0];
  // The sign is turned against world y: a dart 5 units greater than kBoardCentreY gives -5.
  // Scoring below takes the world position instead.
  dart.hitY = kBoardCentreY - dart.position[1];
  dartScoreHit(dart.position[0], dart.position[1]);
  LogBooking();
  onSound(kSeBooked);
  dart.position[2] += 1.0f;  // stuck just behind the board face
  g.turnState = 5;
  g.resultTimer = kResultFrames;
}

void Fly() {
  DartsGame& g = G();
  DartRecord& dart = CurrentDart();
  float& z = dart.position[2];
  // Thirteen calls move the dart and the next one, finding z at 0, books the hit.
  if (z < 0.0f) {
    z += kFlightStep;
    g.flightRise += dart.throwY / kFlightFrames;
    dart.position[0] += dart.throwX / kFlightFrames;
    // The two z terms form the arc and cancel at both ends: at -130 they are 50.7 and -50.7, at 0
    // both are zero. Halfway, at -65, they lower the dart by about 12.7.
    dart.position[1] = g.flightRise + kBoardCentreY + 0.003f * z * z + 0.39f * z;
  } else if (z == 0.0f) {
    Hit();
  }
}

// The order matters: the score is stored for the player who is leaving, before currentPlayer moves
// on. The round limit is tested only after the last player's turn, and the dart models change once
// the index has wrapped.
void EndTurn() {
  DartsGame& g = G();
  g.bust = 0;
  initTurn();
  if (gameSettings.darts.rule == kRuleZeroOne) g.turnStartScore[g.currentPlayer] = g.score[g.currentPlayer];
  g.currentPlayer += 1;
  if (g.currentPlayer >= g.playerCount) {
    g.currentPlayer = 0;
    g.round += 1;
    dartRoundLimitTest();
    if (g.gameOver != 0) LogGameOver();
  }
  setDartsPlayer(g.currentPlayer);
  g.turnState = 0;
  if (g.gameOver == 0) g.turnIntroTimer = kTurnIntroFrames;
}

void Result() {
  DartsGame& g = G();
  g.resultTimer -= 1;
  if (g.comTurn == 0 && g.resultTimer < kResultSkipBelow && (Held() & kPadDirections)) g.resultTimer = 0;
  if (g.resultTimer > 0) return;
  dartEndTest();
  // turnState stays at 5 here, since PLrunGame stops calling turn1 once the game is over.
  if (g.gameOver != 0) {
    LogGameOver();
    return;
  }
  g.dartPoints = 0;
  // A bust counts as the last dart, so the turn ends even if it came on the first.
  if (gameSettings.darts.rule == kRuleZeroOne && g.bust) g.dartIndex = 2;
  if (g.dartIndex != 2) g.turnState = 1;
  else EndTurn();
}

// Nothing starts until the rule banner has run. The computer then waits out the announcement,
// while a human starts with a held key and cuts it short.
void Wait() {
  DartsGame& g = G();
  if (g.bannerFrames < kBannerFrames) return;
  if (g.comTurn != 0) {
    g.turnIntroTimer -= 1;
    if (g.turnIntroTimer <= 0) g.turnState = 1;
  } else if (Held() & kPadThrowKeys) {
    g.turnState = 1;
    g.turnIntroTimer = 0;
  }
}

void SlideIn() {
  ResetGauges();
  // dartIndex rises only at the throw, so the dart coming in is the next one: -1 brings in dart 0.
  float& y = dartRecords[G().dartIndex + 1].position[1];
  if (y < kBoardCentreY) y += 1.0f;
  else G().turnState = 2;
}

void AimHuman() {
  DartsGame& g = G();
  // The side can't change once an aim is fixed. Only the chosen gauge is stepped below; the other
  // keeps its values.
  if (g.leftPhase != 2 && g.rightPhase != 2) {
    if (Pressed() & kPadUp) {
      g.gaugeSide = 0;
      fwLog("upkey mater=%d\n", g.gaugeSide);
    }
    if (Pressed() & kPadDown) {
      g.gaugeSide = 1;
      fwLog("upkey mater=%d\n", g.gaugeSide);
    }
  }
  if (g.gaugeSide == 0) UpdateMaterL();
  else UpdateMaterR();
  meterPositions[kMeterFrame].v[0] = g.gaugeSide == 0 ? -kFrameX : kFrameX;
  if (g.turnState == 2) {
    MeterDepth(kMeterFrame, kMeterShown);
    MeterDepth(kMeterRunning, kMeterShown);
  } else if (g.turnState == 3) {
    // Puts both gauges back and hides the meters as soon as the dart is thrown.
    ResetGauges();
  }
}

void Aim() {
  DartsGame& g = G();
  if (g.comTurn == 0) return AimHuman();
  onSound(kSeThrow);
  // Must come before SetThrow, which writes to the dart at this index. SetThrow sets state 4, so
  // the computer skips state 3.
  g.dartIndex += 1;
  comAim();
  SetThrow(g.comAimX, g.comAimY);
}

void ThrowHuman() {
  DartsGame& g = G();
  if (g.dartIndex < 0 || g.dartIndex > 2) return;
  SetThrow(g.throwAimX, g.throwAimY);
}

void OpeningFlight() {
  DartsGame& g = G();
  // True only before the first step is added, so the motion starts once.
  if (g.introTime == 0.0f) {
    startCameraFlight();
  } else if (g.introTime >= kIntroSeconds && dartsCameraMotion != nullptr) {
    initTurn();
    endCameraFlight();
    // Sets the throwing camera again now that the motion is detached.
    initTurn();
    onSound(kSeFlightEnd);
  }
  if (g.introTime < kIntroSeconds) g.introTime += kFrameSeconds;
}

void Leave() {
  gameLoop.nextScene = kSceneTitle;
  enterExitMode();
  stopBgm();
}

bool Left(float power) { return power > kLeftPowerEnd; }
bool Right(float power) { return power < kRightPowerEnd; }

}  // namespace

void PLsetMode() {
  fwLog("PLsetMODE \n");
  GameSceneRecord* r = gameLoop.record;
  // Fills the slots with the empty callback first; the assignments below must follow or they would
  // be overwritten.
  for (int s = 1; s <= kSlotLeave12; ++s) r->slot[s] = emptySceneCallback;
  r->slot[kSlotEnter12] = PLenterScene;
  r->slot[kSlotSubMenu] = PLskipSubMenu;
  r->slot[kSlotStart] = PLinitGame;
  r->slot[kSlotRun] = PLrunGame;
  r->slot[kSlotEvery] = PLtickRandom;
  r->slot[kSlotDrawFirst12] = PLdrawGame;
  r->slot[kSlotLeave12] = PLexitScene;
  gameLoop.sceneLight = 0;
}

void PLenterScene() {
  stopBgm();
  gameLoop.sceneLight = 1;
}

void PLskipSubMenu() {
  gameLoop.sceneLight = 1;
  gameLoop.state = kStateStart;
}

// The number is discarded; drawing it moves the generator on, so the frames that pass affect later
// draws from it.
void PLtickRandom() { kitMtRand(1); }

void PLexitScene() { playBgm(0); }

void PLinitGame() {
  DartsGame& g = G();
  fwLog("PLinitGame 00\n");
  playBgm(0);
  initGame();
  // Has to be cleared before initTurn below, or the scores, marks and round of the last game would
  // stay.
  g.firstInitDone = 0;
  // A setting of 1 still gives two players. The setting itself stays 1, and PLrunGame uses that to
  // make player 1 the computer.
  g.playerCount = gameSettings.darts.players > 2 ? gameSettings.darts.players : 2;
  if (g.playerCount > kMaxPlayers) g.playerCount = kMaxPlayers;
  g.turnState = 0;
  g.resultTimer = 0;
  g.turnIntroTimer = 0;
  g.bust = 0;
  fwLog("darts game players=%d rule=%d level=%d\n", gameSettings.darts.players, gameSettings.darts.rule, gameSettings.darts.comLevel);
  initTurn();
}

// Puts the darts back in hand and clears the values of the throw for each turn. The first call
// after firstInitDone is cleared also resets the game.
void initTurn() {
  DartsGame& g = G();
  setDartsCamera();
  g.dartIndex = -1;
  g.lastDistSq = -1.0f;
  g.hitAngle = 0, g.dartPoints = 0, g.dartTarget = 0, g.flightRise = 0, g.throwAimX = 0, g.throwAimY = 0;
  g.endFrames = 0;
  for (DartRecord& d : dartRecords) {
    d.position[0] = 0, d.position[1] = kRestY, d.position[2] = kRestZ, d.position[3] = 0;
    for (float& r : d.rotation) r = 0;
  }
  if (g.firstInitDone == 1) return;
  g.firstInitDone = 1;
  ResetGame();
}

void PLrunGame() {
  DartsGame& g = G();
  if (g.gameOver != 0) {
    g.endFrames += 1;
    if (g.endFrames >= kEndAutoFrames || (g.endFrames >= kEndSkipFrames && (Held() & kPadDirections))) {
      // A direction held at frame 91 jumps the count to 271, so from then on the first test holds
      // without a key.
      g.endFrames = kEndAutoFrames + 1;
      Leave();
    }
    return;
  }
  OpeningFlight();
  updatePauseMenu();
  // Returning here freezes the turn: its timers, gauges and flight don't advance while paused.
  if (g.paused) {
    drawPausePanel();
    return;
  }
  if (g.introTime < kIntroSeconds) return;
  // Worked out before turn1 on each run, because EndTurn may have changed the player.
  g.comTurn = gameSettings.darts.players == 1 && g.currentPlayer == 1 ? 1 : 0;
  turn1();
}

// Start closes the menu and resets the cursor; the circle bit confirms the choice, and cursor 1
// leaves the game. The menu can't open during the opening flight or the rule banner.
void updatePauseMenu() {
  DartsGame& g = G();
  if (g.introTime < kIntroSeconds || g.bannerFrames < kBannerFrames) return;
  const std::uint32_t pressed = Pressed();
  if (!g.paused) {
    if (pressed & kPadStart) g.paused = 1, fwLog("pause menu open\n");
    return;
  }
  if (pressed & kPadStart) {
    g.paused = 0;
    g.pauseCursor = 0;
  } else if (pressed & kPadRight) {
    g.pauseCursor = 0;
  } else if (pressed & kPadLeft) {
    g.pauseCursor = 1;
  } else if (pressed & kPadCircle2) {
    g.paused = 0;
    fwLog("pause menu closed, cursor %d\n", g.pauseCursor);
    if (g.pauseCursor == 1) Leave();
  }
}

// Handles one state per call; a state set here takes effect on the next run.
void turn1() {
  switch (G().turnState) {
    case 0:
      if (G().dartIndex == -1) Wait();
      return;
    case 1: return SlideIn();
    case 2: return Aim();
    case 3: return ThrowHuman();
    case 4: return Fly();
    case 5: return Result();
    default: return;
  }
}

void UpdateMaterL() {
  DartsGame& g = G();
  UpdateGauge({g.leftAimY, g.leftPower, g.leftPhase, kLeftPowerReset, 2.0f, Left, "L-nnerai mater=%d\n",
               "L-shoot mater=%d\n"});
}

// The power runs downwards here, from right to left. After a throw the side returns to 0, so the
// next dart starts on the left gauge.
void UpdateMaterR() {
  DartsGame& g = G();
  if (UpdateGauge({g.rightAimY, g.rightPower, g.rightPhase, kRightPowerReset, -2.0f, Right, "R-nerai mater=%d\n",
                   "R-shoot mater=%d\n"}))
    g.gaugeSide = 0;
}
