// TRIAL's rules apart from the screen.
#include "games/dicer/trial/trial.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/kernel/log.h"

// Holds TRIAL's rules as functions of the values passed in; nothing here keeps changing state, so
// callers own the settings, counters and tables. A round's settings begin as a byte preset for its
// rule and player count, and the walker speed and first dice follow from them. During play the
// end, countdown and hurry tests read the frame count. Afterwards the results are clamped, ranked
// and graded.
const int kTrialSpeeds[kSpeedLevels] = {92, 108, 124, 140, 164, 198};

namespace {

static_assert(std::endian::native == std::endian::little, "the settings and rankings are stored little-endian");

constexpr int kHeadBytes = 28, kTailBytes = 24;
constexpr int kPresetSeed = 99999;
constexpr int kStandardStartDice = 23;
constexpr int kMaxLevel = 100, kMaxFrames = 2160000, kMaxChainShown = 999;
constexpr int kStandardScoreMax = 99999999, kLimitedScoreMax = 9999999;
constexpr int kFieldCellsTrial = 49;
constexpr int kCountdownFrom = 300, kCountdownEvery = 30, kHurryBefore = 960;  // frames
constexpr int kDemoCountdownFrom = 600, kDemoCountdownEvery = 60;              // frames

// The presets by category (rule x 2 + players - 1): heads hold bytes 0 to 27, tails 28 to 51.
constexpr std::uint8_t kHeads[kRankingCategories][kHeadBytes] = {
    {1, 0, 255, 0, 0x9F, 0x86, 0x01, 0, 0, 0, 1, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 23, 0},
    {2, 0, 255, 0, 0x9F, 0x86, 0x01, 0, 0, 0, 1, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 23, 0},
    {1, 0, 255, 0, 0x9F, 0x86, 0x01, 0, 1, 0, 0, 0, 0, 0, 0, 0, 220, 0, 0, 0, 23, 26, 0, 0, 90, 0, 23, 0},
    {2, 0, 255, 0, 0x9F, 0x86, 0x01, 0, 1, 0, 0, 0, 0, 0, 0, 0, 220, 0, 0, 0, 23, 26, 0, 0, 90, 0, 23, 0},
};
const std::uint8_t kTails[2][kTailBytes] = {
    {10, 1, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0},
    {10, 2, 0, 0, 180, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
};
static_assert(kHeads[0][4] + 256 * kHeads[0][5] + 65536 * kHeads[0][6] == kPresetSeed);

// Rows stand best first, the order RankingInsert relies on, and their marks are 0 so that none
// passes for a new entry.
const RankingEntry kTotalDefaults[2][kRankingRows] = {
    {{10, 0, 10000, 31, 9, 9, 0, "ROSSI"}, {8, 0, 4210, 20, 9, 9, 0, "AZUL"}, {6, 0, 3156, 15, 9, 9, 0, "VERDE"},
     {4, 0, 1000, 10, 9, 9, 0, "MOMO"}, {2, 0, 500, 5, 9, 9, 0, "HUANG"}},
    {{10, 0, 4210, 31, 9, 9, 0, "ROSSI"}, {8, 0, 3156, 20, 9, 9, 0, "AZUL"}, {6, 0, 1000, 15, 9, 9, 0, "VERDE"},
     {4, 0, 500, 10, 9, 9, 0, "MOMO"}, {2, 0, 100, 5, 9, 9, 0, "HUANG"}},
};
const RankingEntry kTodayDefault = {1, 0, 0, 0, 0, 0, 0, "ZEPO"};

int Clamp(int v, int lo, int hi) { return std::clamp(v, lo, hi); }

// Strict on both keys, so a full tie is not above. Equal scores are settled by chain in LIMITED
// and by level in STANDARD.
bool Above(const RankingEntry& a, const RankingEntry& b, bool limited) {
  if (a.score != b.score) return a.score > b.score;
  return limited ? a.bestChain > b.bestChain : a.level > b.level;
}

// The floors must descend, because the first one reached gives the grade: 12 against {50, 30, 10,
// 5} gives 2.
int Grade(int v, const int (&floors)[4]) {
  for (int g = 0; g < 4; ++g)
    if (v >= floors[g]) return g;
  return 4;
}

}  // namespace

// Lays the 28-byte head and the 24-byte tail over a copy of `into`, which is how bytes 52 to 55,
// resultKind among them, survive.
void TrialSettingsPreset(TrialGameSettings& into, int rule, int players, int speedLevel) {
  const int category = RankingCategory(rule, players);
  std::uint8_t bytes[kTrialSettingsBytes];
  TrialSettingsToBytes(into, bytes);
  std::memcpy(bytes, kHeads[category], kHeadBytes);
  std::memcpy(bytes + kHeadBytes, kTails[category / 2], kTailBytes);
  TrialSettingsFromBytes(bytes, into);
  // The head's speed byte is 255, outside 0 to 5, so the real level has to be set after the copy
  // back.
  into.speedLevel = std::uint8_t(Clamp(speedLevel, 0, kSpeedLevels - 1));
}

// A plain copy can serve as the file format because the struct is packed to 56 bytes and the build
// demands a little-endian machine.
void TrialSettingsToBytes(const TrialGameSettings& s, std::uint8_t* bytes) { std::memcpy(bytes, &s, sizeof s); }
void TrialSettingsFromBytes(const std::uint8_t* bytes, TrialGameSettings& s) { std::memcpy(&s, bytes, sizeof s); }

bool TrialSettingsPlausible(const TrialGameSettings& s) {
  const auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  return in(s.playerCount & 3, 1, 2) && in(s.limited, 0, 1) && in(s.firstLevel, 0, kMaxLevel) &&
         in(s.lastLevel, 0, kMaxLevel) && in(s.startDice, 0, kFieldCellsTrial) && in(s.speedLevel, 0, kSpeedLevels - 1) &&
         in(s.levelCap, 0, kMaxLevel) && in(s.resultKind, 0, 4);
}

int TrialSpeedOfLevel(int level) { return kTrialSpeeds[Clamp(level, 0, kSpeedLevels - 1)]; }

// Each level starts at its own table speed: 123 still gives 1, 124 gives 2. Speeds below the table
// give 0.
int TrialLevelOfSpeed(int speed) {
  if (speed < 108) return 0;
  if (speed < 124) return 1;
  if (speed < 140) return 2;
  if (speed < 164) return 3;
  return speed > 197 ? 5 : 4;
}

int TrialWalkerSpeed(const TrialGameSettings& s) { return TrialSpeedOfLevel(s.speedLevel); }
int TrialStartDice(const TrialGameSettings& s) { return s.limited ? s.startDice : kStandardStartDice; }

int TrialScoreMax(bool limited) { return limited ? kLimitedScoreMax : kStandardScoreMax; }

int TrialRetStatus(int kind, const TrialRoundValues& v) {
  const bool two = v.players == 2;
  switch (kind) {
    case 1: return Clamp(v.level, 0, kMaxLevel);
    case 2: return Clamp(v.frames, 0, kMaxFrames);
    case 3: {
      // Added in 64 bits because two int scores could overflow before the clamp.
      const long long sum = (long long)v.score[0] + (two ? v.score[1] : 0);
      return int(std::clamp<long long>(sum, 0, TrialScoreMax(v.limited)));
    }
    case 4: return Clamp(two ? std::max(v.bestChain[0], v.bestChain[1]) : v.bestChain[0], 0, kMaxChainShown);
    default: platform::logf("TRREGretStatus error!"); return 0;
  }
}

// The step shrinks with the gap and never passes the target: from 0 to 1234 it starts at 111,
// drops to 11 below a gap of 1000, to 2 below 100 and to 1 for a gap of 2 or 1. A target below the
// shown value is reached in one negative step.
int ScoreRollStep(int shown, int target) {
  const long long d = (long long)target - shown;
  if (d > 999999) return 111111;
  if (d > 99999) return 11111;
  if (d > 9999) return 1111;
  if (d >= 1000) return 111;
  if (d >= 100) return 11;
  if (d > 2) return 2;
  if (d > 0) return 1;
  return int(d);
}

int TrialSpeedStep(int level, int cap, int direction) {
  const int next = level + direction;
  return next < 0 || next > kSpeedLevels - 1 - cap ? level : next;
}

void TrialColourSwitch(int& colour1, int& colour2) {
  colour1 = (colour1 + 1) % 5;
  if (colour1 == colour2) colour1 = (colour1 + 1) % 5;
  if (colour1 == colour2) colour2 = 1 - colour1;
}

TrialSavedValues TrialSavedClamp(const std::uint8_t* r) {
  TrialSavedValues v{};
  for (int p = 0; p < 2; ++p) {
    v.speed[p] = Clamp(r[p], 0, kSpeedLevels - 1);
    v.colour[p] = Clamp(r[4 + p], 0, 4);
  }
  v.speedCap = Clamp(r[6], 0, kSpeedLevels - 1);
  // Equal colours are parted by moving player 2 to 1, or to 0 when player 1 holds 1.
  if (v.colour[0] == v.colour[1]) v.colour[1] = v.colour[0] == 1 ? 0 : 1;
  return v;
}

// Cleared is tested before full, so a STANDARD round at level 100 with 49 dice standing ends as
// cleared. LIMITED ignores both and ends on time.
int TrialEndKind(const TrialEndInput& in) {
  const bool cleared = !in.limited && in.level >= kMaxLevel;
  const bool full = !in.limited && in.standingDice >= kFieldCellsTrial;
  const bool timeUp = in.demonstration ? in.frames > kDemoFrames - 1 : in.limited && in.frames > kLimitedFrames - 1;
  if (cleared) return kEndCleared;
  if (full) return kEndFieldFull;
  return timeUp ? kEndCleared : 0;
}

bool TrialCountdownCue(int frame, bool limited, bool demonstration) {
  if (!limited) return false;
  const int end = demonstration ? kDemoFrames : kLimitedFrames;
  const int from = demonstration ? kDemoCountdownFrom : kCountdownFrom;
  const int every = demonstration ? kDemoCountdownEvery : kCountdownEvery;
  // The cue falls on frames 5100, 5130 and so on to 5370, ten in all; a demonstration gives ten
  // from 10200 to 10740.
  return frame >= end - from && frame < end - 1 && (frame - (end - from)) % every == 0;
}

bool TrialHurryFrame(int frame, bool limited, bool demonstration) {
  return limited && !demonstration && frame == kLimitedFrames - kHurryBefore;
}

int RankingCategory(int rule, int players) { return Clamp(rule, 0, 1) * 2 + Clamp(players, 1, 2) - 1; }

void RankingsReset(TrialRankings& r) {
  for (int c = 0; c < kRankingCategories; ++c)
    for (int i = 0; i < kRankingRows; ++i) {
      r.total[c][i] = kTotalDefaults[c / 2][i];
      r.today[c][i] = kTodayDefault;
    }
}

// The entry must carry its player count in `mark`, since its place is found by that mark. Old
// marks go first so that an earlier entry is not reported.
int RankingInsert(RankingTable& table, const RankingEntry& entry, bool limited) {
  RankingMarksClear(table);
  RankingEntry carried = entry;
  for (RankingEntry& row : table)
    if (Above(carried, row, limited)) std::swap(carried, row);
  return RankingNewPlace(table);
}

int RankingNewPlace(const RankingTable& table) {
  for (int i = 0; i < kRankingRows; ++i)
    if (table[i].mark & 3) return i + 1;
  return 0;
}

void RankingMarksClear(RankingTable& table) {
  for (RankingEntry& e : table) e.mark = 0;
}

void RankingNameTerminate(RankingEntry& e) { e.name[sizeof e.name - 1] = '\0'; }

int ValueGradeScore(int score) { return Grade(score, {100000, 50000, 10000, 1000}); }
int ValueGradeChain(int chain) { return Grade(chain, {50, 30, 10, 5}); }
int ValueGradeLink(int link) { return Grade(link, {3000, 500, 250, 100}); }

void ValueText(int score, int chain, int link, char out[4]) {
  static const char kLetters[] = "XABCD";
  out[0] = kLetters[ValueGradeScore(score)];
  out[1] = kLetters[ValueGradeChain(chain)];
  out[2] = kLetters[ValueGradeLink(link)];
  out[3] = '\0';
}

// The worst of the three grades decides: 60000, 12 and 100 grade 1, 2 and 3, so the count is 2.
int ValueCount(int score, int chain, int link) {
  const int worst = std::max({ValueGradeScore(score), ValueGradeChain(chain), ValueGradeLink(link)});
  return worst == 0 ? 5 : worst == 1 ? 4 : worst == 2 ? 3 : 2;
}
