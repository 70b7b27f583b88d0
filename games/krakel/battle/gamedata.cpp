// The action game's record and its accessors; see gamedata.h.
#include "games/krakel/battle/gamedata.h"

#include <cstdint>
#include <cstring>

// Holds the player's record and answers every query about it, along with two battle-time tables
// that are not part of the save. Part ids lead into a constant table, and arithmetic on an id
// gives its kind, by which the stock is counted. Results pass through one ranking routine into
// three-entry rows. Indices are checked at each accessor, where a bad one reads as none or 0 and a
// bad write is dropped. InitializeGameData must run before the record is used unless a save is
// loaded over it.
GameData gGameData;

namespace {

// Shift-JIS names of the parts.
const char kNameDefault[] = "\x83\x66\x83\x74\x83\x48\x83\x8b\x83\x67";
const char kNameAfro[] = "\x83\x41\x83\x74\x83\x8d";
const char kNameColour[] = "\x82\xa2\x82\xeb\x83\x70\x81\x5b\x83\x63";
const char kNameCarton[] = "\x83\x5f\x83\x93\x83\x7b\x81\x5b\x83\x8b";
const char kNameHardBlock[] = "\x83\x6e\x81\x5b\x83\x68\x83\x75\x83\x8d\x83\x62\x83\x4e";
const char kNameBomb[] = "\x83\x7b\x83\x80";
const char kNameTv[] = "\x83\x65\x83\x8c\x83\x72";
const char kNameCombat[] = "\x83\x52\x83\x93\x83\x6f\x83\x62\x83\x67";
const char kNameRobot[] = "\x83\x8d\x83\x7b\x83\x62\x83\x67";
const char kNameGlyph5[] = "\x87\x44";  // a special glyph of the name font
const char kNamePanda[] = "\x83\x70\x83\x93\x83\x5f";
const char kNameCook[] = "\x83\x52\x83\x62\x83\x4e";
const char kNameKappa[] = "\x83\x4a\x83\x62\x83\x70";
const char kNameGlyph67[] = "\x87\x45\x87\x46";
const char kNameBunny[] = "\x83\x6f\x83\x6a\x81\x5b\x83\x4b\x81\x5b\x83\x8b";
const char kNameWaitress[] = "\x83\x45\x83\x46\x83\x43\x83\x67\x83\x8c\x83\x58";

const char kDefaultPlayerName[] = "\x83\x76\x83\x8c\x83\x43\x83\x84\x81\x5b";
const std::uint8_t kDefaultNameCodes[kGameDataNameCodeBytes] = {2, 9, 1, 3, 4, 1, 1, 0, 1, 6, 3, 1,
                                                                4, 6, 1, 5, 5, 0, 5, 5, 0, 5, 5, 0};

struct CusPart {
  int slot, colour, owner, rank;  // colours and owners: 1 red, 2 yellow, 3 blue, 4 pink, 5 green
  const char* name;
  const char* bone;
  const char* model;
};

// The order of the rows matters, because GameDataGetPartsKind and CusPartsKindToId compute with
// it: ids 1-30 are six kinds of five colours each, and ids 31-40 are ten kinds of a single part.
// Within each five the colours run 1, 3, 2, 5, 4. Row 0 stands for no part but has real strings,
// so the text accessors have something to return for a bad id.
const CusPart kParts[kGameDataParts] = {
    {2, 0, 0, 0, kNameDefault, "R_Head", "men_cus_p01_r.qms.psp.qmr"},
    {0, 1, 0, 1, kNameAfro, "R_Head", "men_cus_p01_r.qms.psp.qmr"},
    {0, 3, 0, 1, kNameAfro, "RightFoot1", "men_cus_p01_b.qms.psp.qmr"},
    {0, 2, 0, 1, kNameAfro, "RightFoot3", "men_cus_p01_y.qms.psp.qmr"},
    {0, 5, 0, 1, kNameAfro, "RightFoot1", "men_cus_p01_g.qms.psp.qmr"},
    {0, 4, 0, 1, kNameAfro, "RightFootEo", "men_cus_p01_p.qms.psp.qmr"},
    {0, 1, 0, 2, kNameColour, "R_Head", "men_cus_p02_r.qms.psp.qmr"},
    {0, 3, 0, 2, kNameColour, "RightFoot1", "men_cus_p02_b.qms.psp.qmr"},
    {0, 2, 0, 2, kNameColour, "RightFoot3", "men_cus_p02_y.qms.psp.qmr"},
    {0, 5, 0, 2, kNameColour, "RightFoot1", "men_cus_p02_g.qms.psp.qmr"},
    {0, 4, 0, 2, kNameColour, "RightFootEo", "men_cus_p02_p.qms.psp.qmr"},
    {2, 1, 0, 1, kNameCarton, "R_Head", "men_cus_db.qms.psp.qmr"},
    {2, 3, 0, 1, kNameCarton, "R_Head", "men_cus_db_b.qms.psp.qmr"},
    {2, 2, 0, 1, kNameCarton, "R_Head", "men_cus_db_y.qms.psp.qmr"},
    {2, 5, 0, 1, kNameCarton, "R_Head", "men_cus_db_g.qms.psp.qmr"},
    {2, 4, 0, 1, kNameCarton, "R_Head", "men_cus_db_p.qms.psp.qmr"},
    {2, 1, 0, 2, kNameHardBlock, "none", "men_cus_hb_r.qms.psp.qmr"},
    {2, 3, 0, 2, kNameHardBlock, "none", "men_cus_hb.qms.psp.qmr"},
    {2, 2, 0, 2, kNameHardBlock, "none", "men_cus_hb_y.qms.psp.qmr"},
    {2, 5, 0, 2, kNameHardBlock, "none", "men_cus_hb_g.qms.psp.qmr"},
    {2, 4, 0, 2, kNameHardBlock, "none", "men_cus_hb_p.qms.psp.qmr"},
    {0, 1, 0, 2, kNameBomb, "R_Head", "men_cus_p17_r.qms.psp.qmr"},
    {0, 3, 0, 2, kNameBomb, "RightFoot1", "men_cus_p17_b.qms.psp.qmr"},
    {0, 2, 0, 2, kNameBomb, "RightFoot3", "men_cus_p17_y.qms.psp.qmr"},
    {0, 5, 0, 2, kNameBomb, "RightFoot1", "men_cus_p17.qms.psp.qmr"},
    {0, 4, 0, 2, kNameBomb, "RightFootEo", "men_cus_p17_p.qms.psp.qmr"},
    {2, 1, 0, 1, "ZUVE", "R_Head", "men_cus_aq_r.qms.psp.qmr"},
    {2, 3, 0, 1, "ZUVE", "R_Head", "men_cus_aq_b.qms.psp.qmr"},
    {2, 2, 0, 1, "ZUVE", "R_Head", "men_cus_aq_y.qms.psp.qmr"},
    {2, 5, 0, 1, "ZUVE", "R_Head", "men_cus_aq_g.qms.psp.qmr"},
    {2, 4, 0, 1, "ZUVE", "R_Head", "men_cus_aq_p.qms.psp.qmr"},
    {0, 1, 1, 1, kNameTv, "R_Head", "men_cus_p06.qms.psp.qmr"},
    {1, 1, 1, 2, kNameCombat, "R_Head", "men_cus_co.qms.psp.qmr"},
    {0, 3, 3, 1, kNameRobot, "RightFoot1", "men_cus_p10.qms.psp.qmr"},
    {1, 3, 3, 3, kNameGlyph5, "R_Head", "men_cus_dg.qms.psp.qmr"},
    {2, 2, 2, 3, kNamePanda, "R_Head", "men_cus_pd.qms.psp.qmr"},
    {1, 2, 2, 1, kNameCook, "R_Head", "men_cus_ck.qms.psp.qmr"},
    {0, 5, 5, 3, kNameKappa, "RightFoot1", "men_cus_p18.qms.psp.qmr"},
    {2, 5, 5, 1, kNameGlyph67, "R_Head", "men_cus_dt.qms.psp.qmr"},
    {2, 4, 4, 2, kNameBunny, "R_Head", "men_cus_bn.qms.psp.qmr"},
    {1, 4, 4, 3, kNameWaitress, "R_Head", "men_cus_wl.qms.psp.qmr"},
};

// Indexed as player * 3 + slot, like the equipped array in the record.
std::int8_t gBattleCustom[kGameDataHeroes * kGameDataSlots];  // part ids worn in this battle
std::int8_t gVsWins[kGameDataHeroes][kGameDataHeroes];        // member by battle of the series

bool ValidPart(int id) { return id >= 0 && id < kGameDataParts; }
bool ValidHero(int hero) { return hero >= 0 && hero < kGameDataHeroes; }
bool ValidKind(int kind) { return kind >= 0 && kind < kGameDataPartKinds; }
bool ValidSlot(int slot) { return slot >= 0 && slot < kGameDataSlots; }

// An id from a save or a peer: outside the table it is none.
int PartOrNone(int id) { return ValidPart(id) ? id : 0; }
const CusPart& Part(int id) { return kParts[PartOrNone(id)]; }

// The bit of a stage in a character's word, or 0 when the pair is not recorded.
std::uint16_t StageBit(int stage, int character) {
  if (character < 0 || character >= kGameDataCharacters || stage < 0 || stage >= kGameDataStages) return 0;
  // Stages 0-4 and 5-14 both start at bit 0, so stage 2 and stage 7 give the same bit; the
  // character's word tells them apart. GameDataIsGroupClear reads words 0-4 as the first set and
  // words 5-9 as the second.
  return std::uint16_t(1u << (stage < 5 ? stage : stage - 5));
}

// Times and ranks are not touched, so the caller has to have zeroed the row beforehand.
void ClearRow(GameDataRow& row, std::int32_t emptyScore) {
  for (GameDataEntry& e : row.entry) {
    e.score = emptyScore;
    e.scoreCharacter = 0xff;
    e.timeCharacter = 0xff;
  }
}

// The first entry, best first, strictly below `value`; -1 when none gives way (ties keep the
// older entry ahead).
int Place(const GameDataRow& row, std::int32_t GameDataEntry::*field, std::int32_t value) {
  // The field is passed as a member pointer so that scores and times share this search. With 900,
  // 500, 200 in the row, a new 500 passes the equal entry and takes index 2.
  for (int i = 0; i < 3; ++i)
    if (row.entry[i].*field < value) return i;
  return -1;
}

// Inserts a score with its character (and, in challenge rows, its rank), the lower entries moving
// down together with theirs.
void InsertScore(GameDataRow& row, std::int32_t score, int character, const int* rank) {
  const int at = Place(row, &GameDataEntry::score, score);
  if (at < 0) return;
  // Runs from the bottom up so that each entry is copied down before it is overwritten; the last
  // one drops out.
  for (int i = 2; i > at; --i) {
    row.entry[i].score = row.entry[i - 1].score;
    row.entry[i].scoreCharacter = row.entry[i - 1].scoreCharacter;
    row.entry[i].rank = row.entry[i - 1].rank;
  }
  row.entry[at].score = score;
  row.entry[at].scoreCharacter = std::uint8_t(character);
  // Stage rows pass null and leave the rank byte as it is.
  if (rank) row.entry[at].rank = std::uint8_t(*rank);
}

// Times are ranked apart from scores, so the score and the time in one entry may come from
// different games. More time left ranks higher, and a time of 0 never displaces an empty entry,
// which also holds 0.
void InsertTime(GameDataRow& row, std::int32_t time, int character) {
  const int at = Place(row, &GameDataEntry::time, time);
  if (at < 0) return;
  for (int i = 2; i > at; --i) {
    row.entry[i].time = row.entry[i - 1].time;
    row.entry[i].timeCharacter = row.entry[i - 1].timeCharacter;
  }
  row.entry[at].time = time;
  row.entry[at].timeCharacter = std::uint8_t(character);
}

// Game types 15-17 share row 0 and 18-20 share row 1; any other number falls into row 2.
int ChallengeRow(int gameType) {
  if (gameType >= 15 && gameType <= 17) return 0;
  if (gameType >= 18 && gameType <= 20) return 1;
  return 2;
}

}  // namespace

void InitializeGameData() {
  // Has to come first, since ClearRow and the copies below fill in only some of the fields.
  std::memset(&gGameData, 0, sizeof gGameData);
  // Since a new score must be strictly higher, a stage score of 0 is not recorded, while the -1
  // used for challenge rows lets a score of 0 enter.
  for (GameDataRow& row : gGameData.stageRecords) ClearRow(row, 0);
  for (GameDataRow& row : gGameData.challengeRecords) ClearRow(row, -1);
  // The size of the array counts its terminator, so the copied name ends properly.
  std::memcpy(gGameData.name, kDefaultPlayerName, sizeof kDefaultPlayerName);
  std::memcpy(gGameData.nameCodes, kDefaultNameCodes, sizeof kDefaultNameCodes);
  // The worn parts of a battle live outside the record, so the memset above does not reach them.
  // The versus win table is separate as well and is emptied only by VsClearWins.
  BtlClearPlayerCustom();
}

const char* GameDataGetPlayerName() {
  gGameData.name[kGameDataNameBytes - 1] = 0;
  return gGameData.name;
}

void GameDataSetPlayerName(const char* record) {
  // Clearing the whole field first supplies the terminator that strncpy omits for a long name. It
  // also means the argument must not be the pointer returned by GameDataGetPlayerName, whose text
  // would be gone before the copy. A null argument leaves the name empty.
  std::memset(gGameData.name, 0, sizeof gGameData.name);
  if (record) std::strncpy(gGameData.name, record, kGameDataNameBytes - 1);
}

void GameDataStoreName(const std::uint8_t codes[kGameDataNameCodeBytes]) {
  std::memcpy(gGameData.nameCodes, codes, kGameDataNameCodeBytes);
}

void GameDataLoadName(std::uint8_t codes[kGameDataNameCodeBytes]) {
  std::memcpy(codes, gGameData.nameCodes, kGameDataNameCodeBytes);
}

void SetFirstDirectDone() { gGameData.firstDirectDone = 1; }
int IsFirstDirectDone() { return gGameData.firstDirectDone; }
void SetNameEntryDone(int flag) { gGameData.nameEntered = flag != 0 ? 1 : 0; }
int IsNameEntryDone() { return gGameData.nameEntered; }

void GameDataSetStageClear(int stage, int character) {
  // A non-zero bit also proves that the character is a valid index into stageClear.
  if (const std::uint16_t bit = StageBit(stage, character)) gGameData.stageClear[character] |= bit;
}

int GameDataIsStageClear(int stage, int character) {
  const std::uint16_t bit = StageBit(stage, character);
  // Returns the bit itself rather than 1: a cleared stage 7 answers 4, so test for non-zero.
  return bit ? gGameData.stageClear[character] & bit : 0;
}

// A group is clear only when all five of its characters have cleared every stage in it: five
// stages each (mask 0x1f) for group 0, ten each (mask 0x3ff) for group 1.
int GameDataIsGroupClear(int group) {
  if (group != 0 && group != 1) return 0;
  const std::uint16_t mask = group == 0 ? 0x1f : 0x3ff;
  for (int word = group * 5; word < group * 5 + 5; ++word)
    if ((gGameData.stageClear[word] & mask) != mask) return 0;
  return 1;
}

int CusPartsGetSlot(int id) { return Part(id).slot; }
int CusPartsGetColour(int id) { return Part(id).colour; }
int CusPartsGetOwner(int id) { return Part(id).owner; }
int CusPartsGetRank(int id) { return Part(id).rank; }
const char* CusPartsGetName(int id) { return Part(id).name; }
const char* CusPartsGetBone(int id) { return Part(id).bone; }
const char* CusPartsGetModel(int id) { return Part(id).model; }

int GameDataGetPartsKind(int id) {
  const int p = PartOrNone(id);
  // No part and kind 0 both answer 0, so a caller has to test the id before trusting the kind.
  if (p == 0) return 0;
  // Ids 1-30 divide into kinds 0-5, five to a kind, and ids 31-40 map one to one onto kinds 6-15.
  // For example id 13 gives 12 / 5 = 2, and id 31 gives 6.
  return p <= 30 ? (p - 1) / 5 : p - 25;
}

int CusPartsKindToId(int kind) {
  if (!ValidKind(kind)) return 0;
  // Gives the id just before the first part of the kind, so parts are reached by adding 1 or more.
  // Kind 2 gives 10, and its parts are 11-15; kind 7 gives 31, and its one part is 32. Both
  // formulas agree on 30 for kind 6. An invalid kind gives 0, the same as kind 0.
  return kind <= 6 ? kind * 5 : kind + 24;
}

void GameDataAddCustomParts(int kind) {
  if (!ValidKind(kind)) return;
  int worn = 0;
  for (std::int8_t id : gGameData.equipped)
    if (ValidPart(id) && id != 0 && GameDataGetPartsKind(id) == kind) ++worn;
  // With 6 in stock and 2 worn the limit of 8 is reached, so the part is refused and the new flag
  // stays unchanged.
  if (gGameData.partStock[kind] + worn >= kGameDataKindLimit) return;
  ++gGameData.partStock[kind];
  gGameData.partNew[kind] = 1;
}

void GameDataSubCustomParts(int kind) {
  // The stock stops at 0; taking from an empty kind does nothing.
  if (ValidKind(kind) && gGameData.partStock[kind] > 0) --gGameData.partStock[kind];
}

int GameDataGetPartsStock(int kind) { return ValidKind(kind) ? gGameData.partStock[kind] : 0; }
int GameDataGetPartsNew(int kind) { return ValidKind(kind) ? gGameData.partNew[kind] : 0; }

int GameDataGetCustomSlot(int hero, int slot) {
  if (!ValidHero(hero) || !ValidSlot(slot)) return 0;
  // The equipped ids come from the save, so they are checked again on the way out.
  return PartOrNone(gGameData.equipped[hero * kGameDataSlots + slot]);
}

void GameDataSetCustomSlot(int hero, int id) {
  // The slot is looked up from the part, so a part cannot be put in the wrong one, and whatever
  // was worn there is replaced. The stock is not adjusted here; that is left to
  // GameDataAddCustomParts and GameDataSubCustomParts.
  if (ValidHero(hero) && ValidPart(id)) gGameData.equipped[hero * kGameDataSlots + kParts[id].slot] = std::int8_t(id);
}

void GameDataClearCustomSlot(int hero, int id) {
  // Empties the slot this part belongs to, even if a different part is worn there.
  if (ValidHero(hero) && ValidPart(id)) gGameData.equipped[hero * kGameDataSlots + kParts[id].slot] = 0;
}

int BtlGetPlayerCustom(int player, int slot) {
  if (!ValidHero(player) || !ValidSlot(slot)) return 0;
  // Needs no check of the id, since only BtlSetPlayerCustom fills this table and it accepts ids
  // 1-40 alone.
  return gBattleCustom[player * kGameDataSlots + slot];
}

void BtlSetPlayerCustom(int player, int id) {
  if (ValidHero(player) && id >= 1 && id < kGameDataParts)
    gBattleCustom[player * kGameDataSlots + kParts[id].slot] = std::int8_t(id);
}

void BtlClearPlayerCustom() { std::memset(gBattleCustom, 0, sizeof gBattleCustom); }

void GameDataRecordResult(int mode, int gameType, std::int32_t score, std::int32_t remainingTime,
                          int character, int rank) {
  // A single player result enters the stage's row twice, once by score and once by time left, and
  // either may fail to place. The rank is used only for challenge results.
  if (mode == 0 && gameType >= 0 && gameType < kGameDataStages) {
    GameDataRow& row = gGameData.stageRecords[gameType];
    InsertScore(row, score, character, nullptr);
    InsertTime(row, remainingTime, character);
  } else if (mode == 2) {
    InsertScore(gGameData.challengeRecords[ChallengeRow(gameType)], score, character, &rank);
  }
}

// The pointer leads into the record itself, so writing through it changes what is saved. Table
// numbers match the modes of GameDataRecordResult, and any other table or row gives null.
GameDataRow* GameDataGetRankEntry(int table, int row) {
  if (table == 0 && row >= 0 && row < kGameDataStages) return &gGameData.stageRecords[row];
  if (table == 2 && row >= 0 && row < kGameDataChallengeRows) return &gGameData.challengeRecords[row];
  return nullptr;
}

// A damaged save's count at the top stays there rather than wrapping.
void GameDataCountVsResult(int lost) {
  // Any non-zero argument counts as a loss.
  std::int32_t& count = lost == 0 ? gGameData.vsWins : gGameData.vsLosses;
  if (count < INT32_MAX) ++count;
}

int GameDataGetVsResult(int which) {
  if (which == 0) return gGameData.vsWins;
  return which == 1 ? gGameData.vsLosses : 0;
}

void GameDataSetAnte(int id, int slot) {
  if (slot >= 0 && slot < 3 && ValidPart(id)) gGameData.ante[slot] = id;
}

// Wagers are part of the save, so an id outside the table reads as none, as with worn parts.
int GameDataGetAnte(int slot) { return slot >= 0 && slot < 3 ? PartOrNone(gGameData.ante[slot]) : 0; }
void GameDataClearAnte() { std::memset(gGameData.ante, 0, sizeof gGameData.ante); }

int VsGetWinCount(int member, int battle) {
  return ValidHero(member) && ValidHero(battle) ? gVsWins[member][battle] : 0;
}

void VsAddWin(int member, int battle) {
  if (ValidHero(member) && ValidHero(battle)) ++gVsWins[member][battle];
}

void VsClearWins() { std::memset(gVsWins, 0, sizeof gVsWins); }

namespace {

// A run of consecutive Shift-JIS characters on one page of the name font.
struct FontRun {
  std::uint16_t first, last;  // Shift-JIS codes
  int page, firstIndex;
};

// The runs do not overlap, so their order does not affect the result. Several runs can share a
// page, each starting where the previous one left off: on page 0 the digits take indices 0-9 and
// the two single characters 10 and 11.
const FontRun kFontRuns[] = {
    {0x824f, 0x8258, 0, 0},   // ０-９
    {0x815b, 0x815b, 0, 10},  // ー
    {0x8140, 0x8140, 0, 11},  // ideographic space
    {0x8260, 0x8279, 1, 0},   // Ａ-Ｚ
    {0x8281, 0x829a, 2, 0},   // ａ-ｚ
    {0x829f, 0x82f1, 3, 0},   // ぁ-ん
    {0x8340, 0x8394, 4, 0},   // ァ-ヴ, indexed by the trail byte
    {0x8740, 0x8749, 5, 0},   // ①-⑩
    {0x8144, 0x8149, 6, 0},   // ．・：；？！
    {0x815e, 0x815e, 6, 6},   // ／
    {0x8166, 0x8166, 6, 7},   // ’
    {0x817b, 0x817c, 6, 8},   // ＋－
    {0x8195, 0x8195, 6, 10},  // ＆
};

}  // namespace

void GetNameFontChar(std::uint8_t lead, std::uint8_t trail, int out[3]) {
  // Trail byte 0x7f is no character in any row, though the katakana run spans it.
  if (trail == 0x7f) return;
  // The lead byte goes in the high half to match the table: 0x82 and 0x63 make 0x8263, which lies
  // 3 past the start of the run at 0x8260 and so gives page 1, index 3.
  const std::uint16_t code = std::uint16_t(lead << 8 | trail);
  for (const FontRun& run : kFontRuns) {
    if (code < run.first || code > run.last) continue;
    out[0] = run.page;
    out[1] = run.firstIndex + (code - run.first);
    out[2] = 0;
    return;
  }
}
