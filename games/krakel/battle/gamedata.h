// The action game's persistent record: the player's name, stage clears, custom-part stock and the
// parts each hero wears, best results, the versus tally and wagers. The 1052 bytes are, byte for
// byte, the save data, so a loaded save is outside input: every accessor checks its indices and
// reads a part id outside 0-40 as none. Beside it live the battle-time tables that are not saved.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kGameDataHeroes = 5;         // heroes 0-4, and players 0-4 of a battle
constexpr int kGameDataCharacters = 10;    // stage-clear words: heroes and their second forms
constexpr int kGameDataStages = 15;        // story stages (game types 0-14)
constexpr int kGameDataChallengeRows = 4;
constexpr int kGameDataPartKinds = 16;
constexpr int kGameDataParts = 41;         // part ids 0 (none) to 40
constexpr int kGameDataSlots = 3;          // custom slots per hero
constexpr int kGameDataKindLimit = 8;      // parts of one kind held, worn and unworn together
constexpr int kGameDataNameBytes = 17;     // 16 bytes of Shift-JIS text and the terminator
constexpr int kGameDataNameCodeBytes = 24; // 8 name-entry characters of 3 codes

// One ranked entry of a record row.
struct GameDataEntry {
  std::int32_t score;
  std::uint8_t scoreCharacter;  // 0xff: empty
  std::uint8_t reserved0[3];
  std::int32_t time;  // sixtieths of a second left on the clock (stage records only)
  std::uint8_t timeCharacter;  // 0xff: empty (stage records only)
  std::uint8_t rank;           // 1-6 (challenge records only)
  std::uint8_t reserved1[2];
};

struct GameDataRow {
  GameDataEntry entry[3];  // best first
};

struct GameData {
  char name[kGameDataNameBytes];
  std::uint8_t nameCodes[kGameDataNameCodeBytes];
  std::uint8_t reserved0;
  std::uint16_t stageClear[kGameDataCharacters];  // bit per stage, word per character
  std::int8_t partStock[kGameDataPartKinds];
  std::uint8_t partNew[kGameDataPartKinds];
  std::int8_t equipped[kGameDataHeroes * kGameDataSlots];  // hero × 3 + slot
  std::uint8_t reserved1[7];
  GameDataRow stageRecords[kGameDataStages];
  GameDataRow challengeRecords[kGameDataChallengeRows];
  std::int32_t vsWins;
  std::int32_t vsLosses;
  std::int32_t ante[3];
  std::uint8_t firstDirectDone;
  std::uint8_t nameEntered;
  std::uint8_t reserved2[2];
};
static_assert(sizeof(GameDataEntry) == 16 && sizeof(GameDataRow) == 48);
static_assert(sizeof(GameData) == 1052, "the save data's size");
static_assert(offsetof(GameData, stageClear) == 0x2a && offsetof(GameData, partStock) == 0x3e &&
              offsetof(GameData, equipped) == 0x5e && offsetof(GameData, stageRecords) == 0x74 &&
              offsetof(GameData, challengeRecords) == 0x344 && offsetof(GameData, vsWins) == 0x404 &&
              offsetof(GameData, ante) == 0x40c && offsetof(GameData, firstDirectDone) == 0x418,
              "the save data's layout");

// The module's record; the save screens load and store it whole.
extern GameData gGameData;

// Record-wide.
void InitializeGameData();
// The name, its byte 16 forced to the terminator so that a damaged save reads as at most 16 bytes.
const char* GameDataGetPlayerName();
// Copies the name from a 17-byte record, stopping at its terminator or after 16 bytes.
void GameDataSetPlayerName(const char* record);
void GameDataStoreName(const std::uint8_t codes[kGameDataNameCodeBytes]);
void GameDataLoadName(std::uint8_t codes[kGameDataNameCodeBytes]);
void SetFirstDirectDone();
int IsFirstDirectDone();
void SetNameEntryDone(int flag);
int IsNameEntryDone();

// Stage clears: stages 0-4 use bits 0-4 of the character's word, stages 5-14 bits 0-9.
void GameDataSetStageClear(int stage, int character);
int GameDataIsStageClear(int stage, int character);
int GameDataIsGroupClear(int group);

// The read-only custom-part table, indexed by part id.
int CusPartsGetSlot(int id);
int CusPartsGetColour(int id);
int CusPartsGetOwner(int id);
int CusPartsGetRank(int id);
const char* CusPartsGetName(int id);  // Shift-JIS
const char* CusPartsGetBone(int id);
const char* CusPartsGetModel(int id);
int GameDataGetPartsKind(int id);
int CusPartsKindToId(int kind);

// Stock, new flags and worn parts.
void GameDataAddCustomParts(int kind);
void GameDataSubCustomParts(int kind);
int GameDataGetPartsStock(int kind);
int GameDataGetPartsNew(int kind);
int GameDataGetCustomSlot(int hero, int slot);
void GameDataSetCustomSlot(int hero, int id);
void GameDataClearCustomSlot(int hero, int id);

// The parts each player wears in the current battle (not saved).
int BtlGetPlayerCustom(int player, int slot);
void BtlSetPlayerCustom(int player, int id);
void BtlClearPlayerCustom();

// Results and wagers. Modes: 0 single player, 2 challenge; others record nothing.
void GameDataRecordResult(int mode, int gameType, std::int32_t score, std::int32_t remainingTime,
                          int character, int rank);
GameDataRow* GameDataGetRankEntry(int table, int row);
void GameDataCountVsResult(int lost);
int GameDataGetVsResult(int which);
void GameDataSetAnte(int id, int slot);
int GameDataGetAnte(int slot);
void GameDataClearAnte();

// The versus series' win table (not saved): member 0-4 by battle 0-4.
int VsGetWinCount(int member, int battle);
void VsAddWin(int member, int battle);
void VsClearWins();

// Maps a double-byte Shift-JIS character to the name font's {page, index, 0}; any other
// character leaves `out` untouched, so callers preset it.
void GetNameFontChar(std::uint8_t lead, std::uint8_t trail, int out[3]);
