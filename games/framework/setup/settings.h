// The small games' settings record `GameSettings`: each game's chosen entries (indices into its
// setup pages' lists, signed 32-bit), kept for the whole run of the module, and the rankings that
// block and the number puzzle keep after their settings in the same record.
#pragma once

#include <cstdint>

constexpr int kOptionValues = 8;

struct DartsSettings {
  std::int32_t cpuMatch;  // 0/1; not read by play
  std::int32_t players;   // 2..4, or 1 for a match against the computer
  std::int32_t optionValues[kOptionValues];
  std::int32_t rule;      // 0 count-up, 1 zero-one, 2 cricket
  std::int32_t comLevel;  // 0..2 for levels 1..3
};

struct PebbloSettings {
  std::int32_t cpuMatch;
  std::int32_t players;       // 2..8; a match against the computer stores 2
  std::int32_t startPoints;   // 0..2 = 100/300/500
  std::int32_t bankerChange;  // 0 when the banker loses, 1 every round
  std::int32_t rerolls;       // 0 three, 1 two, 2 none
  std::int32_t outOfBowl;     // 0 never, 1 5 %, 2 10 %
  std::int32_t drawRule;      // 0 draw and banker changes, 1 roll again, 2 banker wins
  std::int32_t payHifumi;     // 0..1
  std::int32_t payShigoro;    // 0..1
  std::int32_t payArashi;     // 0..9
};
constexpr int kPebbloOptionFields = 8;  // startPoints .. payArashi, in this order

struct VeilSettings {
  std::int32_t hardMode;    // 1 when difficulty is 2
  std::int32_t difficulty;  // 0 easy, 1 normal, 2 hard
  std::int32_t optionValues[kOptionValues];
};

struct CardSettings {
  std::int32_t twoPlayers;  // 1 when mode is 1
  std::int32_t mode;        // 0 one player against the computer, 1 two players
  std::int32_t optionValues[kOptionValues];
  std::int32_t timeLimit;   // 0 five seconds, 1 three seconds, 2 none
  std::int32_t cardSet;     // 0 twelve cards, 1 nine cards
};

struct BowlingSettings {
  std::int32_t mode;      // 0 normal, 1 challenge
  std::int32_t cpuMatch;  // cleared when a player count is chosen, never set
  std::int32_t players;   // 1..5
  std::int32_t optionValues[kOptionValues];
};

// One ranking: a best table of 5 entries and the day's table of 3. An entry is three values; the
// second is below 0 for an empty entry. Per table the index of the newest entry, -1 when none.
// The values come from save data: any value may be out of range.
constexpr int kRankBest = 5, kRankToday = 3;
struct FwRankEntry {
  std::int32_t value[3];
};
struct FwRankTable {
  FwRankEntry best[kRankBest];
  FwRankEntry today[kRankToday];
  std::int32_t newestBest, newestToday;
};

struct BlockSettings {
  std::int32_t mode;       // 0 trial, 1 free, 2 versus
  std::int32_t freeStage;  // 0..29 for stages 1..30
  std::int32_t vsStage;    // -1 random, 0..9 for stages 1..10
  std::int32_t lives;      // 0..2 for 3/5/7 lives
  std::int32_t items;      // 0 on, 1 off, 2 double
  std::int32_t ballSpeed;  // 0..3 slow to fastest
  std::int32_t smash;      // 0 on, 1 off, 2 double speed
  FwRankTable ranking;     // score, stage - 1, time
};

struct DigitoSettings {
  std::int32_t mode;               // 0 endless, 1 challenge
  std::int32_t digitoSettingsWord; // the number puzzle's own word
  std::int32_t challengeStart;     // 0 continue from the last problem, 1 start at problem 1
  FwRankTable ranking[2];          // endless (score, level - 1, time), challenge (-, problem, time)
  std::int32_t storedProblem;      // 0..99: where a continued challenge run starts
};

// Shooting and table tennis: the settings their host sends to the client.
struct ShootingSettings {
  std::int32_t timeLimit;  // 0 one minute, 1 three minutes
};
struct TablespinSettings {
  std::int32_t matchLength;  // 0 three games (first to two), 1 five games (first to three)
  std::int32_t difficulty;   // 0 easy, 1 hard
};

// One record for every game; a module uses its own member.
struct GameSettings {
  DartsSettings darts;
  PebbloSettings pebblo;
  VeilSettings veil;
  CardSettings card;
  BowlingSettings bowling;
  BlockSettings block;
  DigitoSettings digito;
  ShootingSettings shooting;
  TablespinSettings tablespin;
};
extern GameSettings gameSettings;
