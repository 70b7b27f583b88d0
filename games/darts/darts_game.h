// The darts play state shared by the play scene, the rules, the models and the head-up display:
// the game record, the three darts of a turn, the gauge model positions and the settings read at
// the start of a game (the setup pages' `gameSettings.darts`). One game at a time; everything runs
// on the main thread.
#pragma once

#include <cstdint>

#include "games/framework/setup/settings.h"

enum : int { kRuleCountUp = 0, kRuleZeroOne = 1, kRuleCricket = 2 };
constexpr int kMaxPlayers = 4;
constexpr int kCricketTargets = 7;  // 20, 19, 18, 17, 16, 15, bull
constexpr int kDarts = 3;           // darts per turn
constexpr int kTargetBull = 25;
constexpr float kBoardCentreY = -173.0f;  // world y of the board centre

struct DartsGame {
  std::int32_t playerCount = 2;
  std::int32_t round = 1;
  std::int32_t currentPlayer = 0;
  std::int32_t comTurn = 0;
  std::int32_t dartIndex = -1;      // the dart thrown last (or in flight); -1 before the first
  float lastDistSq = -1.0f;         // squared hit distance from the centre; -1 after a turn reset
  std::int32_t scatter = 5;         // random scatter width of a throw; only computer aims set it
  float leftAimY = -170.0f, leftPower = -25.0f;
  float rightAimY = -170.0f, rightPower = 26.0f;
  std::int32_t leftPhase = 0, rightPhase = 0;  // 0 aim rising, 1 falling, 2 power running
  std::int32_t gaugeSide = 0;       // 0 left, 1 right
  float throwAimX = 0, throwAimY = 0;
  float comAimX = 0, comAimY = 0;
  float flightRise = 0;
  float hitAngle = 0;               // radians
  std::int32_t dartPoints = 0;
  std::int32_t dartTarget = 0;      // 0 none, 1..20, 25 bull
  std::int32_t multiplier = 0;      // 1 single, 2 double, 3 treble, 0 bull or off the board
  std::int32_t turnState = 0;       // turn1's state 0..5
  std::int32_t resultTimer = 0;     // frames (30 a second)
  std::int32_t turnIntroTimer = 0;  // frames
  std::int32_t bannerFrames = 0;    // frames 0..90
  std::int32_t endFrames = 0;       // frames since the game ended
  std::int32_t gameOver = 0;        // 0 playing, 1 ranked, 2 drawn
  std::uint8_t bust = 0;
  std::int32_t lastMarks = 0, noScore = 0;
  std::int32_t score[kMaxPlayers] = {};
  std::int32_t turnStartScore[kMaxPlayers] = {};
  std::int32_t rank[kMaxPlayers] = {};
  std::int32_t marks[kMaxPlayers][kCricketTargets] = {};
  std::int32_t paused = 0, pauseCursor = 0;
  float introTime = 0;              // seconds of the opening camera flight; never reset in a run
  std::int32_t firstInitDone = 0;
};

// One dart of the turn. The board face is the plane z = 0, its centre at x 0, y -173.
struct DartRecord {
  float position[4];
  float rotation[4];
  float hitX, hitY;      // hit offset from the centre: x right, y up
  float throwX, throwY;  // the dart lands at (throwX, throwY - 173), offset (throwX, -throwY)
};

// Gauge models: 0 the frame, 1 the fixed-aim marker, 2 the running marker. Depth -1 shows a model
// in front of the board, 10 hides it behind.
struct MeterPosition {
  float v[4];
};
constexpr int kMeters = 3;
constexpr float kMeterShown = -1.0f, kMeterHidden = 10.0f;

extern DartsGame dartsGame;
extern DartRecord dartRecords[kDarts];
extern MeterPosition meterPositions[kMeters];

// The result of the ring test on a hit.
struct DartHit {
  std::int32_t points;
  std::int32_t target;      // 0 at the centre, 1..20, 25 bull
  std::int32_t multiplier;  // 1, 2, 3; 0 for the bull and off the board
};
// The sector of a hit offset (1..20); 0 at the centre.
int dartSector(float hitX, float hitY);
// The arctangent the sector test uses: the single-precision quotient, a double arctangent.
float dartHitAngle(float hitX, float hitY);
// Sector and ring of a hit with squared distance d.
DartHit dartRing(int sector, float d);

// The rules (booking at the hit, the end test after the result, the round-limit test after a
// round) on dartsGame under gameSettings.darts.rule.
void bookDart(float distSq);
void dartEndTest();
void dartRoundLimitTest();
void scoreCricketTarget(int target);
void checkCricketEnd();
void sort_rank();
// The order sort_rank builds (players best first); for the display and the tests.
extern std::int32_t rankOrder[kMaxPlayers];
// The computer's aim for the next dart: scatter, comAimX, comAimY.
void comAimCountUp();
void comAimZeroOne();
void comAimCricket();
void comAim();

// Zero-one's start score (301), else 0.
int dartsStartScore();
// The hit of a dart whose position at the board face is (x, y): the offset, angle, sector and
// ring, then the rule's booking.
void dartScoreHit(float x, float y);
