// TRIAL's rules apart from the screen: the round's settings record (a file format: every replay
// stores it), the walker speed table, the result values the screens and rankings read, the score
// roll-up, the rankings with their insertion order, the VALUE grades that unlock speeds, and the
// per-frame end tests of a round.
#pragma once

#include <cstdint>

// ---- Settings ---------------------------------------------------------------------------------
#pragma pack(push, 1)
struct TrialGameSettings {
  std::uint8_t playerCount;  // 1 one console, 2 two linked consoles
  std::uint8_t reserved1;
  std::uint8_t speedLevel;   // player 1's speed level, 0 to 5
  std::uint8_t reserved3;
  std::int32_t seed;         // 99999: draw one at the round start
  std::uint8_t limited;      // 1: LIMITED
  std::uint8_t reserved9;
  std::int16_t firstLevel, lastLevel;  // STANDARD: rows of the level table
  std::uint16_t reserved14;
  std::int32_t spawnInterval;  // frames
  std::uint8_t spawnB, spawnC; // dice
  std::uint16_t reserved22;
  std::uint8_t reserved24, reserved25;
  std::int8_t startDice;
  std::uint8_t reserved27, reserved28;
  std::uint8_t spawnModeA, spawnModeB;
  std::uint8_t levelCap;
  std::int32_t spawnSeconds;  // seconds
  std::int32_t reserved36, reserved40, reserved44, reserved48;
  std::uint8_t reserved52;
  std::uint8_t resultKind;  // the value a replay stores: 1 level, 2 time, 3 score, 4 max chain
  std::uint16_t reserved54;
};
#pragma pack(pop)
constexpr int kTrialSettingsBytes = 56;
static_assert(sizeof(TrialGameSettings) == kTrialSettingsBytes);

constexpr int kRuleStandard = 0, kRuleLimited = 1;
constexpr int kSpeedLevels = 6;
extern const int kTrialSpeeds[kSpeedLevels];  // world units per frame, by speed level

// The preset of (rule, players) with player 1's speed level; bytes 52 to 55 keep what `into` held.
void TrialSettingsPreset(TrialGameSettings& into, int rule, int players, int speedLevel);
// The settings little-endian, as replays store them, and back.
void TrialSettingsToBytes(const TrialGameSettings& s, std::uint8_t* bytes);
void TrialSettingsFromBytes(const std::uint8_t* bytes, TrialGameSettings& s);
// True when a stored record holds only what the game itself writes (replays are outside input).
bool TrialSettingsPlausible(const TrialGameSettings& s);
int TrialSpeedOfLevel(int level);  // a level outside 0..5 is clamped
int TrialLevelOfSpeed(int speed);
// The round's walker speed and its first dice count from the settings.
int TrialWalkerSpeed(const TrialGameSettings& s);
int TrialStartDice(const TrialGameSettings& s);

// ---- Result values ----------------------------------------------------------------------------
struct TrialRoundValues {
  int players = 1;
  bool limited = false;
  int level = 0;
  int frames = 0;            // frames played
  int score[2] = {};
  int bestChain[2] = {};
};
// 1 level, 2 frames played, 3 score, 4 best chain, each clamped; any other kind 0 (logged).
int TrialRetStatus(int kind, const TrialRoundValues& v);
int TrialScoreMax(bool limited);

// The roll-up's step from a shown value towards its target.
int ScoreRollStep(int shown, int target);

// ---- Menu values ------------------------------------------------------------------------------
constexpr int kDefaultSpeedCap = 3;
// The speed level after a LEFT (-1) or RIGHT (+1): never below 0 nor above 5 - cap.
int TrialSpeedStep(int level, int cap, int direction);
// Player 1's next colour, skipping player 2's; player 2 gives way when they would still meet.
void TrialColourSwitch(int& colour1, int& colour2);
// The saved TRIAL settings brought back inside what the tables they index hold.
struct TrialSavedValues {
  int speed[2], colour[2], speedCap;
};
TrialSavedValues TrialSavedClamp(const std::uint8_t* record);

// ---- Round rules ------------------------------------------------------------------------------
constexpr int kLimitedFrames = 5400, kDemoFrames = 10800;
constexpr int kEndFieldFull = 64, kEndCleared = 128;
struct TrialEndInput {
  bool limited = false, demonstration = false;
  int standingDice = 0, level = 0, frames = 0;
};
// The end kind of this frame: 128 cleared (or time up), 64 field full, 0 play on.
int TrialEndKind(const TrialEndInput& in);
// The countdown cue's frames of the last 300 and the frame the hurry music is asked for.
bool TrialCountdownCue(int frame, bool limited, bool demonstration);
bool TrialHurryFrame(int frame, bool limited, bool demonstration);

// ---- Rankings ---------------------------------------------------------------------------------
#pragma pack(push, 1)
struct RankingEntry {
  std::int32_t level;
  std::int32_t playTime;  // frames
  std::int32_t score;
  std::int16_t bestChain;
  std::int16_t diceTotal;
  std::int32_t bestLink;
  std::uint8_t mark;      // bits 0-1: the player count of a new entry
  char name[7];
};
#pragma pack(pop)
static_assert(sizeof(RankingEntry) == 28);
constexpr int kRankingRows = 5, kRankingCategories = 4;
using RankingTable = RankingEntry[kRankingRows];
struct TrialRankings {
  RankingTable total[kRankingCategories];
  RankingTable today[kRankingCategories];
};
int RankingCategory(int rule, int players);
void RankingsReset(TrialRankings& r);
// Inserts a new entry into one table of a rule; its place 1..5, 0 when it dropped out.
int RankingInsert(RankingTable& table, const RankingEntry& entry, bool limited);
// Place 1..5 of the marked entry of a table, 0 when none.
int RankingNewPlace(const RankingTable& table);
void RankingMarksClear(RankingTable& table);
// A name field terminated within its bytes.
void RankingNameTerminate(RankingEntry& e);

// ---- VALUE grades (0 X, 1 A, 2 B, 3 C, 4 D) -----------------------------------------------------
int ValueGradeScore(int score);
int ValueGradeChain(int chain);
int ValueGradeLink(int link);
void ValueText(int score, int chain, int link, char out[4]);
int ValueCount(int score, int chain, int link);
