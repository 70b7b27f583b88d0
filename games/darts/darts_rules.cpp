// The darts rules: the hit test on the 20-sector board, the booking of a dart under count-up,
// zero-one and cricket, the end and round-limit tests, the final ranking and the computer's aim.
#include <cmath>

#include "engine/system/vlibdebug.h"
#include "games/darts/darts_game.h"
#include "games/framework/app/fwlog.h"

// Turns the landing point of a dart into points, books them for the current player and decides
// when the game is over. dartScoreHit goes through dartSector and dartRing to bookDart, keeping
// its results in the shared dartsGame record. The end and round-limit tests are separate calls
// that read the booked scores, so they belong after it. comAim writes the aim and scatter for a
// computer throw into the same record.
DartsGame dartsGame;
std::int32_t rankOrder[kMaxPlayers];

namespace {

DartsGame& G() { return dartsGame; }
int Rule() { return gameSettings.darts.rule; }

// Band limits of the sector test (radians from the horizontal), compared in single precision.
constexpr float kBandLimits[5] = {0.157f, 0.471f, 0.785f, 1.099f, 1.413f};
// Sectors by quadrant and band, from the horizontal to the vertical.
constexpr int kRightAbove[6] = {6, 13, 4, 18, 1, 20};
constexpr int kRightBelow[6] = {6, 10, 15, 2, 17, 3};
constexpr int kLeftAbove[6] = {11, 14, 9, 12, 5, 20};
constexpr int kLeftBelow[6] = {11, 8, 16, 7, 19, 3};

// Ring edges as squared distances.
constexpr float kInnerBull = 4, kOuterBull = 9, kTrebleIn = 144, kTrebleOut = 196, kDoubleIn = 400, kBoard = 576;

constexpr int kCountUpEnd = 500;
constexpr int kZeroOneStart = 301;
constexpr int kRoundLimit = 10, kCricketRoundLimit = 20;
constexpr int kClosed = 3;
constexpr int kBullColumn = 6;

// Aim tables: aim x, aim y and the scatter (-1: the level's scatter).
struct Aim {
  float x, y;
  std::int32_t scatter;
};
struct Pick {
  int below;  // the entry holds draws below this value
  Aim aim;
};
// Rows are cumulative and must stay in rising order, as the first one above the draw wins: 62
// passes 60 and takes the row below 80.
constexpr Pick kPicks[] = {
    {5, {-5, -17, -1}}, {10, {-3, -13, -1}}, {15, {-2, -7, -1}},  {20, {5, -17, -1}},
    {25, {3, -13, -1}}, {30, {2, -7, -1}},   {35, {0, -13, -1}},  {40, {0, -22, 2}},
    {45, {0, 0, 3}},    {60, {0, -17, -1}},  {80, {0, -7, -1}},   {100, {0, 0, 24}}};
// Entry n - 1 lies in the single of sector n. Aim y runs opposite to hitY: (5, -16) is hit (5,
// 16), squared distance 281, sector 1.
constexpr Aim kFinish[20] = {
    {5, -16, -1},    {9.5f, 14, -1},   {0, 17.5f, -1},    {14, -9.5f, -1},    {-5.5f, -15.5f, -1},
    {17, 0.5f, -1},  {-11, 14.5f, -1}, {-16.5f, 5.5f, -1}, {-14, -10, -1},    {16.5f, 6, -1},
    {-17.5f, 0.5f, -1}, {-10, -13.5f, -1}, {15, -5, -1},  {-16.5f, -5.5f, -1}, {13.5f, 10.5f, -1},
    {-14.5f, 10.5f, -1}, {4.5f, 16.5f, -1}, {10, -14, -1}, {-5.5f, 16.5f, -1}, {0, -17, -1}};
constexpr Aim kCricketPicks[7] = {{13.5f, 10.5f, -1}, {-14.5f, 10.5f, -1}, {4.5f, 16.5f, -1}, {10, -14, -1},
                                  {-5.5f, 16.5f, -1}, {0, -17, -1},        {0, 0, -1}};
constexpr std::int32_t kLevelScatter[3] = {5, 3, 0};
constexpr std::int32_t kZeroOneLevelScatter[3] = {5, 2, 0};

int LevelScatter(const std::int32_t* table) {
  const int level = gameSettings.darts.comLevel;
  return table[level < 0 ? 0 : level > 2 ? 2 : level];
}

void SetAim(const Aim& aim) {
  G().comAimX = aim.x;
  G().comAimY = aim.y;
  if (aim.scatter >= 0) G().scatter = aim.scatter;
}

void PickFromTable() {
  const float r = float(vlibRand(100));
  for (const Pick& p : kPicks)
    if (r < float(p.below)) return SetAim(p.aim);
}

int CricketColumn(int target) {
  if (target == kTargetBull || target == 50) return kBullColumn;
  if (target >= 15 && target <= 20) return 20 - target;
  return -1;
}

bool AllClosed(int player) {
  for (int c = 0; c < kCricketTargets; ++c)
    if (G().marks[player][c] < kClosed) return false;
  return true;
}

bool AllScoresEqual() {
  for (int p = 1; p < G().playerCount; ++p)
    if (G().score[p] != G().score[0]) return false;
  return true;
}

void EndRanked() {
  G().gameOver = 1;
  sort_rank();
}

// Ends the game drawn when every score is equal, else ranked.
void EndByScores() {
  if (AllScoresEqual()) G().gameOver = 2;
  else EndRanked();
}

bool Ahead(int a, int b) {
  return Rule() == kRuleZeroOne ? G().score[a] < G().score[b] : G().score[a] > G().score[b];
}

void BookCricket(float distSq) {
  DartsGame& g = G();
  int* marks = g.marks[g.currentPlayer];
  // The bull is tested first because dartRing gives it multiplier 0, which would otherwise read as
  // a miss.
  if (g.dartTarget == kTargetBull) {
    marks[kBullColumn] += distSq < kInnerBull ? 2 : 1;
    g.lastMarks = marks[kBullColumn];
    scoreCricketTarget(kTargetBull);
  } else if (g.multiplier > 0) {
    if (g.dartTarget >= 15 && g.dartTarget <= 20) {
      marks[20 - g.dartTarget] += g.multiplier;
      g.lastMarks = marks[20 - g.dartTarget];
    }
    scoreCricketTarget(g.dartTarget);
  } else {
    g.dartPoints = 0;
  }
  g.score[g.currentPlayer] += g.dartPoints;
}

}  // namespace

float dartHitAngle(float hitX, float hitY) {
  const float quotient = hitY / hitX;  // IEEE: +-inf on the vertical line, NaN at the centre
  return float(std::atan(double(quotient)));
}

// Counts the band limits that the unsigned angle exceeds, then reads the quadrant's table: hit (5,
// 16) gives about 1.27, passes four limits and finds kRightAbove[4], sector 1.
int dartSector(float hitX, float hitY) {
  // The angle is NaN here and exceeds no limit, so without this exit the centre would count as
  // sector 6.
  if (hitX == 0.0f && hitY == 0.0f) return 0;
  const float size = std::fabs(dartHitAngle(hitX, hitY));
  int band = 0;
  while (band < 5 && size > kBandLimits[band]) ++band;
  const bool right = hitX >= 0.0f, above = hitY >= 0.0f;
  const int* table = right ? (above ? kRightAbove : kRightBelow) : (above ? kLeftAbove : kLeftBelow);
  return table[band];
}

// Expects the squared distance. Each limit belongs to the ring outside it: 169 in sector 20 is a
// treble worth 60, while exactly 196 is a single again.
DartHit dartRing(int sector, float d) {
  if (d < kInnerBull) return {50, kTargetBull, 0};
  if (d < kOuterBull) return {25, kTargetBull, 0};
  if (d < kTrebleIn) return {sector, sector, 1};
  if (d < kTrebleOut) return {3 * sector, sector, 3};
  if (d < kDoubleIn) return {sector, sector, 1};
  if (d < kBoard) return {2 * sector, sector, 2};
  return {0, sector, 0};
}

void bookDart(float distSq) {
  DartsGame& g = G();
  int& score = g.score[g.currentPlayer];
  switch (Rule()) {
    case kRuleCountUp:
      score += g.dartPoints;
      return;
    case kRuleZeroOne:
      // Reaching exactly zero is allowed. With 32 left, a 40 busts and undoes the whole turn,
      // which relies on turnStartScore being stored before its first dart.
      if (score < g.dartPoints) {
        g.bust = 1;
        score = g.turnStartScore[g.currentPlayer];
      } else {
        score -= g.dartPoints;
        g.bust = 0;
      }
      return;
    default:
      BookCricket(distSq);
      return;
  }
}

// Expects the dart's marks to be added already and turns those beyond three into points: 2 marks
// and a treble 20 make 5, so marks return to 3 and dartPoints becomes 40. BookCricket then adds
// them to the score.
void scoreCricketTarget(int target) {
  DartsGame& g = G();
  g.noScore = 0;
  const int column = CricketColumn(target);
  if (column < 0) {
    g.dartPoints = 0;
    return;
  }
  int& marks = g.marks[g.currentPlayer][column];
  if (marks <= kClosed) {
    g.dartPoints = 0;
    return;
  }
  const int before = marks;
  marks = kClosed;
  g.dartPoints = g.dartTarget * (before - kClosed);
  // The thrower already counts as closed here, so surplus marks earn nothing once the other
  // players have closed this column too.
  int closed = 0;
  for (int p = 0; p < g.playerCount; ++p)
    if (g.marks[p][column] >= kClosed) ++closed;
  if (closed == g.playerCount) {
    g.noScore = 1;
    g.dartPoints = 0;
  }
}

// Once all players have closed every column, no more points are possible and the scores decide.
// Before that, the thrower needs every column closed and a strict lead; a tie keeps the game
// going.
void checkCricketEnd() {
  DartsGame& g = G();
  bool everyone = true;
  for (int p = 0; p < g.playerCount; ++p) everyone = everyone && AllClosed(p);
  if (everyone) return EndByScores();
  if (!AllClosed(g.currentPlayer)) return;
  for (int p = 0; p < g.playerCount; ++p)
    if (p != g.currentPlayer && g.score[p] >= g.score[g.currentPlayer]) return;
  EndRanked();
}

void dartEndTest() {
  DartsGame& g = G();
  const int score = g.score[g.currentPlayer];
  switch (Rule()) {
    case kRuleCountUp:
      if (score >= kCountUpEnd) EndRanked();
      return;
    case kRuleZeroOne:
      if (score == 0) EndRanked();
      return;
    default:
      checkCricketEnd();
      return;
  }
}

void dartRoundLimitTest() {
  const int limit = Rule() == kRuleCricket ? kCricketRoundLimit : kRoundLimit;
  if (G().round > limit) EndByScores();
}

// Inserts each player before the first one it beats, so equal scores keep player order. Equal
// scores share a rank and leave no gap: count-up scores 60, 40, 40, 20 rank 0, 1, 1, 2. Needs at
// least one player.
void sort_rank() {
  DartsGame& g = G();
  int count = 1;
  rankOrder[0] = 0;
  for (int p = 1; p < g.playerCount; ++p) {
    int at = count;
    for (int i = 0; i < count; ++i)
      if (Ahead(p, rankOrder[i])) {
        at = i;
        break;
      }
    for (int i = count; i > at; --i) rankOrder[i] = rankOrder[i - 1];
    rankOrder[at] = p;
    ++count;
  }
  g.rank[rankOrder[0]] = 0;
  for (int i = 1; i < count; ++i) {
    const int p = rankOrder[i], previous = rankOrder[i - 1];
    g.rank[p] = g.rank[previous] + (g.score[p] != g.score[previous] ? 1 : 0);
  }
  for (int i = 0; i < count; ++i) fwLog("P%d, player_rank %d \n", rankOrder[i], g.rank[rankOrder[i]]);
}

void comAimCountUp() {
  // Must come before the pick, because a row with its own scatter overrides the level's value.
  G().scatter = LevelScatter(kLevelScatter);
  PickFromTable();
}

void comAimZeroOne() {
  G().scatter = LevelScatter(kZeroOneLevelScatter);
  // Reads the score at index 1, whoever currentPlayer is. From 20 down it aims at the single that
  // finishes exactly; at 0 the aim stays unchanged.
  const int toGo = G().score[1];
  if (toGo > 20) PickFromTable();
  else if (toGo >= 1) SetAim(kFinish[toGo - 1]);
}

void comAimCricket() {
  G().scatter = LevelScatter(kLevelScatter);
  const float r = float(vlibRand(70));
  for (int i = 0; i < 7; ++i)
    if (r < float(10 * (i + 1))) return SetAim(kCricketPicks[i]);
}

void comAim() {
  switch (Rule()) {
    case kRuleCountUp: return comAimCountUp();
    case kRuleZeroOne: return comAimZeroOne();
    default: return comAimCricket();
  }
}

int dartsStartScore() { return Rule() == kRuleZeroOne ? kZeroOneStart : 0; }

void dartScoreHit(float x, float y) {
  DartsGame& g = G();
  const float hitX = x, hitY = kBoardCentreY - y;
  g.hitAngle = dartHitAngle(hitX, hitY);
  g.flightRise = 0;
  g.dartTarget = 0;
  g.lastMarks = 0;
  g.bust = 0;
  g.lastDistSq = hitX * hitX + hitY * hitY;
  const DartHit hit = dartRing(dartSector(hitX, hitY), g.lastDistSq);
  g.dartPoints = hit.points;
  g.dartTarget = hit.target;
  g.multiplier = hit.multiplier;
  // Booking comes last because it needs the points, target and multiplier, and cricket replaces
  // dartPoints while booking.
  bookDart(g.lastDistSq);
}
