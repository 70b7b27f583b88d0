// The weekly keys, the wave tables, the difficulty levels and the best-score block.
#include <cmath>
#include <cstring>

#include "engine/system/vlibdebug.h"
#include "games/framework/net/mgmenuguty.h"
#include "games/framework/text/numtext.h"
#include "games/shooting/play/stg_game.h"

// Supplies the rules as table lookups and small calculations, and converts the best scores to and
// from their stored form. makeWeekKeys runs at start-up and fills the seed and the weekly keys,
// which select rows of the formation and strength tables. The lookups depend only on their
// arguments, so equal keys, wave numbers and elapsed frames give equal answers on both consoles.
StgWeekKeys weekKeys{};
std::uint32_t stgSavedSeed = 0;
StgBestRecords stgBestRecords{};

namespace {
constexpr std::int8_t kFormationTable[kKeyRows][kWaves] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},  {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
    {1, 3, 5, 7, 9, 11, 13, 15, 2, 4, 6, 8, 10, 12, 14},  {14, 12, 10, 8, 6, 4, 2, 15, 13, 11, 9, 7, 5, 3, 1},
    {1, 15, 2, 14, 3, 13, 4, 12, 5, 11, 6, 10, 7, 9, 8},  {8, 9, 7, 10, 6, 11, 5, 12, 4, 13, 3, 14, 2, 15, 1},
    {15, 10, 5, 14, 9, 4, 13, 8, 3, 12, 7, 2, 11, 6, 1},  {1, 6, 11, 2, 7, 12, 3, 8, 13, 4, 9, 14, 5, 10, 15},
    {4, 5, 6, 13, 14, 15, 10, 11, 12, 1, 2, 3, 7, 8, 9},  {9, 8, 7, 3, 2, 1, 12, 11, 10, 15, 14, 13, 6, 5, 4},
    {1, 15, 3, 13, 5, 11, 7, 9, 7, 11, 5, 13, 3, 15, 1},  {2, 14, 4, 12, 6, 10, 8, 2, 8, 10, 6, 12, 4, 14, 2},
    {1, 2, 3, 4, 5, 3, 3, 2, 2, 1, 1, 5, 5, 4, 4},        {6, 7, 8, 9, 10, 8, 8, 7, 7, 6, 6, 10, 10, 9, 9},
    {11, 12, 13, 14, 15, 13, 13, 12, 12, 11, 11, 15, 15, 14, 14},
    {1, 10, 2, 9, 3, 8, 4, 7, 5, 6, 10, 8, 6, 4, 2},      {2, 4, 6, 8, 10, 6, 5, 7, 4, 8, 3, 9, 2, 10, 1},
    {6, 15, 7, 14, 8, 13, 9, 12, 10, 11, 15, 13, 11, 9, 7}, {7, 9, 11, 13, 15, 11, 10, 12, 9, 13, 8, 14, 7, 15, 6},
    {1, 15, 2, 14, 3, 13, 4, 12, 5, 11, 15, 5, 14, 4, 13}, {13, 4, 14, 5, 15, 11, 5, 12, 4, 13, 3, 14, 2, 15, 1},
    {3, 6, 9, 12, 15, 2, 5, 8, 11, 14, 1, 4, 7, 10, 13},  {13, 10, 7, 4, 1, 14, 11, 8, 5, 2, 15, 12, 9, 6, 3},
    {5, 10, 15, 4, 9, 14, 3, 8, 13, 2, 7, 12, 1, 6, 11},  {11, 6, 1, 12, 7, 2, 13, 8, 3, 14, 9, 4, 15, 10, 5},
    {7, 14, 6, 13, 5, 12, 4, 11, 3, 10, 2, 9, 1, 8, 1},   {15, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7},
    {1, 3, 5, 7, 9, 11, 13, 15, 13, 11, 9, 7, 5, 3, 1},   {10, 2, 4, 6, 8, 10, 12, 14, 12, 10, 8, 6, 4, 2, 10},
    {10, 9, 8, 7, 6, 15, 14, 13, 12, 11, 5, 4, 3, 2, 1},
};

// Ten distinct rows; keys 10..29 repeat them, except key 16, which takes row 5.
constexpr std::int8_t kStrengthRows[10][kWaves] = {
    {1, 1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 3, 1, 1, 3}, {1, 1, 1, 2, 1, 1, 1, 2, 1, 3, 1, 1, 1, 2, 3},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3}, {1, 2, 1, 2, 3, 1, 2, 3, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 2, 3, 1, 2, 3}, {1, 1, 3, 1, 1, 3, 1, 1, 2, 1, 1, 2, 1, 1, 2},
    {1, 1, 2, 1, 1, 3, 1, 1, 2, 1, 1, 3, 1, 1, 2}, {1, 1, 1, 1, 1, 2, 3, 2, 3, 2, 1, 1, 1, 1, 1},
    {1, 1, 1, 2, 3, 1, 1, 1, 2, 3, 1, 1, 1, 1, 2}, {1, 1, 3, 2, 1, 1, 1, 2, 1, 1, 1, 3, 2, 1, 1},
};

constexpr std::int16_t kPathLength[kFormations] = {120, 200, 210, 180, 200, 120, 100, 120,
                                                   120, 120, 90,  75,  120, 150, 150};

// The last index must stay equal to kTopLevel, to which both level functions clamp.
constexpr StgLevelRule kLevels[] = {
    {1.0f, 120, -1, 20}, {1.0f, 90, 180, 25}, {1.2f, 60, 180, 30}, {1.2f, 50, 150, 35},
    {1.4f, 40, 150, 40}, {1.4f, 30, 120, 45}, {1.6f, 15, 90, 50},
};
constexpr int kLevelStep = 600;  // frames of play per level
constexpr int kTopLevel = 6;

int ClampRow(int key) { return key < 0 ? 0 : key >= kKeyRows ? kKeyRows - 1 : key; }
// Adding kWaves before the second remainder keeps negative waves in range: -1 gives 14, and 15
// gives 0.
int WaveIndex(int wave) { return ((wave % kWaves) + kWaves) % kWaves; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool DateIsReal(std::uint32_t date) {
  const int year = static_cast<int>(date >> 16), month = (date >> 8) & 0xFF, day = date & 0xFF;
  // The month is checked before DaysInMonth is called, because that function indexes its table
  // with it unchecked.
  return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

std::uint32_t ReadWord(const std::uint8_t* p) {
  // The top byte is made unsigned before its shift, since a value of 128 or more would not fit a
  // signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void WriteWord(std::uint32_t v, std::uint8_t* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
}  // namespace

StgWeekKeys stgKeysFromDays(int sunday, int wednesday, int saturday) {
  // The tables have 30 rows: a 31st shares the 30th's row.
  auto row = [](int day) { return (day < 1 ? 1 : day > kKeyRows ? kKeyRows : day) - 1; };
  // The second key comes from Saturday and the third from Wednesday's parity. Sunday 31, Wednesday
  // 3 and Saturday 6 give 29, 5 and 1.
  return {row(sunday), row(saturday), wednesday % 2};
}

void makeWeekKeys() {
  stgSavedSeed = static_cast<std::uint32_t>(pstime());
  vlibRandSeed(stgSavedSeed);
  int sunday = 0, wednesday = 0, saturday = 0;
  psweek(&sunday, &wednesday, &saturday);
  weekKeys = stgKeysFromDays(sunday, wednesday, saturday);
}

int stgFormation(int key1, int wave) { return kFormationTable[ClampRow(key1)][WaveIndex(wave)]; }

int stgStrength(int key2, int wave) {
  // The key is clamped before the remainder, so 35 becomes 29 and reads row 9.
  const int row = ClampRow(key2) == 16 ? 5 : ClampRow(key2) % 10;
  return kStrengthRows[row][WaveIndex(wave)];
}

// Each result divides the twelve enemies of a wave evenly, from twelve groups of one to one group
// of twelve.
int stgFormationGroups(int formation) {
  if (formation <= 5) return 12;
  if (formation <= 10) return 6;
  if (formation == 11) return 2;
  if (formation == 12) return 1;
  return 4;
}

// `formation` must be 1 to 15, the range stgFormation returns.
int stgPathLength(int formation) { return kPathLength[formation - 1]; }

int stgLevel(int elapsedFrames) {
  if (elapsedFrames <= 0) return 0;
  // Subtracting 1 puts frames 1 to 600 on level 0 and frame 601 on level 1. The top level starts
  // at 3601, so a one-minute game goes no higher than level 2.
  const int level = (elapsedFrames - 1) / kLevelStep;
  return level > kTopLevel ? kTopLevel : level;
}

const StgLevelRule& stgLevelRule(int level) { return kLevels[level < 0 ? 0 : level > kTopLevel ? kTopLevel : level]; }

// Rounding up keeps a group from starting early: speed 1.4 gives 3.57, so 4 frames. `speed` must
// not be 0.
int stgGroupInterval(float speed) { return static_cast<int>(std::ceil(5.0f / speed)); }

int stgAimAngle(float dx, float dz) {
  // An enemy right on a ship has no direction; both consoles must agree, so it aims straight.
  if (dz == 0.0f) return dx > 0 ? 90 : dx < 0 ? -90 : 0;
  // The quotient loses the signs of its parts, so the result stays within -90 to 90 and opposite
  // offsets give the same angle. The cast drops the fraction toward zero: (1, 2) is 26.57 degrees
  // and yields 26.
  return static_cast<int>(std::atan(dx / dz) * 180.0 / M_PI);
}

// Rounds up, so 1800 frames show 60 and the display reaches 0 only when no frame is left.
int stgTimeShown(int framesLeft) { return (framesLeft < 0 ? 0 : framesLeft + 29) / 30; }

int stgHitRatio(int hits, int appeared) {
  // The product is taken in 64 bits so that a large hit count cannot overflow; 37 hits of 48 give
  // 770, the fraction dropped.
  return appeared <= 0 ? 0 : static_cast<int>(static_cast<std::int64_t>(hits) * 1000 / appeared);
}

int stgGrade(int score, int timeLimit) {
  static const int kOneMinute[6] = {25000, 20000, 17500, 15000, 12500, 10000};
  static const int kThreeMinutes[6] = {55000, 50000, 45000, 40000, 35000, 30000};
  const int* bounds = timeLimit ? kThreeMinutes : kOneMinute;
  // Bounds fall from best to worst, so the first one reached is the grade: 17500 in one minute is
  // grade 2.
  for (int grade = 0; grade < 6; ++grade) {
    if (score >= bounds[grade]) return grade;
  }
  return 6;
}

void stgPackRecords(const StgBestRecords& records, std::uint8_t out[kStgRecordBytes]) {
  for (int i = 0; i < 2; ++i) {
    WriteWord(static_cast<std::uint32_t>(records.score[i]), out + 8 * i);
    WriteWord(records.date[i], out + 8 * i + 4);
  }
}

bool stgUnpackRecords(const std::uint8_t in[kStgRecordBytes], StgBestRecords* records) {
  // Entries are collected in a local copy, so a bad second entry cannot leave the caller's records
  // half replaced.
  StgBestRecords read{};
  for (int i = 0; i < 2; ++i) {
    const std::uint32_t score = ReadWord(in + 8 * i), date = ReadWord(in + 8 * i + 4);
    // The unsigned comparison also rejects a stored negative score.
    if (score > static_cast<std::uint32_t>(kScoreCap)) return false;
    // A score and date that are both zero pass as an empty record; a zero score with a date still
    // needs a real one.
    if ((score != 0 || date != 0) && !DateIsReal(date)) return false;
    read.score[i] = static_cast<std::int32_t>(score);
    read.date[i] = date;
  }
  *records = read;
  return true;
}

char* formatDateCode(std::uint32_t date, char* out, int size) {
  static const char kPoint[] = "\x81\x44";  // "．"
  const int parts[3] = {static_cast<int>(date >> 16), static_cast<int>((date >> 8) & 0xFF),
                        static_cast<int>(date & 0xFF)};
  const int digits[3] = {4, 2, 2};
  // strncat appends to an existing string, so the buffer must first be made empty; `size` must be
  // at least 1.
  out[0] = 0;
  for (int i = 0; i < 3; ++i) {
    char number[kNumberTextBytes];
    formatNumberMin(parts[i], number, sizeof number, digits[i]);
    // strncat writes its terminator beyond the given count, hence the 1 held back. Text that does
    // not fit is cut off.
    if (i > 0) std::strncat(out, kPoint, size - 1 - std::strlen(out));
    std::strncat(out, number, size - 1 - std::strlen(out));
  }
  return out;
}
