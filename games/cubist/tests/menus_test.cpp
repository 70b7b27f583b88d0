// The save record's stored form, the volume rule, the Survival time of the records list and the
// 100ATTACK grid rules, the answer files and the replay's walking factor, tested directly.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/system/vlibdebug.h"
#include "engine/system/vlibpad.h"
#include "games/cubist/modes/cubist_attack.h"
#include "games/cubist/modes/cubist_modes.h"
#include "games/cubist/modes/cubist_options.h"
#include "games/cubist/modes/cubist_title.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/save/cubist_save.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/stage/cubist_stage.h"
#include "sound/engine/vxsoundpsp.h"

namespace {

// Builds the value from its lowest byte up, so the result does not depend on the byte order of the
// machine running the test. The bytes go to unsigned before the shifts, because a byte of 0x80 or
// more shifted by 24 would not fit a signed int. The caller must keep at + 3 inside the vector;
// nothing checks it.
std::int32_t Word(const std::vector<std::uint8_t>& b, int at) {
  return std::int32_t(std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
                      std::uint32_t(b[at + 3]) << 24);
}

// The inverse of Word, used to plant single bad values in a stored record. A negative value passes
// through unsigned, so -1 is stored as four bytes of 0xFF and Word reads it back as -1.
void SetWord(std::vector<std::uint8_t>& b, int at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(std::uint32_t(v) >> (8 * i));
}

std::vector<std::uint8_t> Stored(const CubistSaveRecord& r) {
  // The 0xEE filling makes gaps visible: a word the writer skips reads back as 0xEEEEEEEE and not
  // as 0, so the tests that expect zero in unused words prove that the writer really clears them.
  std::vector<std::uint8_t> b(kSaveRecordBytes, 0xEE);
  CubistSaveRecordWrite(r, b.data());
  return b;
}

}  // namespace

TEST(SaveRecord, DefaultsStandAtTheirPlaces) {
  CubistSaveRecord r;
  CubistSaveRecordDefaults(&r);
  const std::vector<std::uint8_t> b = Stored(r);
  // Pairs of a byte place and the word expected there. The first four words are the key map, the
  // same 0, 0, 2, 3 as key type 0. The Survival stages start at 3 and not at 0, checked at the
  // first entry (3264) and the hundredth (3264 + 4 * 99 = 3660).
  const struct {
    int at;
    std::int32_t value;
  } kFields[] = {{0, 0}, {4, 0}, {8, 2}, {12, 3}, {16, 1}, {20, 4}, {24, 4}, {28, 0}, {32, 0}, {36, 0},
                 {40, 1}, {44, 0}, {48, 0}, {52, 1}, {56, 0}, {60, 0}, {64, 0}, {68, 0}, {464, 0},
                 {864, 0}, {3264, 3}, {3660, 3}, {3664, 0}, {5820, 0}};
  for (const auto& f : kFields) EXPECT_EQ(Word(b, f.at), f.value) << "byte " << f.at;
}

TEST(SaveRecord, RecordsGoFieldByFieldAndComeBack) {
  CubistSaveRecord r;
  CubistSaveRecordDefaults(&r);
  r.attackRecords[99] = 12;
  // In storage the records are turned on their side: a field has a block of 100 words, and entry n
  // stands 4 * n bytes into it. The four values of stage record 0 therefore land at 864, 1664,
  // 2064 and 2464, and the score of entry 99 lands at 864 + 396.
  r.stageRecords[0] = {123456, 2, 345, 7};
  r.stageRecords[99] = {1, 3, 999, 999};
  // The play time counts sixtieths of a second: 223380 is 1 hour, 2 minutes and 3 seconds. The
  // score is the highest one the reader accepts.
  r.survivalRecords[1] = {99999999, 13, 223380, 4};
  r.keyType = 3;
  r.versusSpeed = 2;
  const std::vector<std::uint8_t> b = Stored(r);
  EXPECT_EQ(Word(b, 464 + 396), 12);
  EXPECT_EQ(Word(b, 864), 123456);
  EXPECT_EQ(Word(b, 1664), 2);
  EXPECT_EQ(Word(b, 2064), 345);
  EXPECT_EQ(Word(b, 2464), 7);
  EXPECT_EQ(Word(b, 864 + 396), 1);
  EXPECT_EQ(Word(b, 2864 + 4), 99999999);
  EXPECT_EQ(Word(b, 3264 + 4), 13);
  EXPECT_EQ(Word(b, 3664 + 4), 223380);
  EXPECT_EQ(Word(b, 4864 + 4), 4);
  EXPECT_EQ(Word(b, 1264), 0) << "unused words stay zero";
  EXPECT_EQ(Word(b, 4064), 0);
  CubistSaveRecord back;
  // A field the reader forgets to fill would keep 0x55 bytes and fail the comparison below. That
  // comparison covers the whole object, so the record type must stay free of padding bytes, whose
  // content nothing sets.
  std::memset(&back, 0x55, sizeof back);
  ASSERT_TRUE(CubistSaveRecordRead(b.data(), b.size(), &back));
  EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

TEST(SaveRecord, FieldsOutOfRangeTakeTheirDefaults) {
  CubistSaveRecord r;
  CubistSaveRecordDefaults(&r);
  // Key type and music level get valid values that differ from their defaults 0 and 4. A default
  // seen after a bad word was therefore put there by the reader, and a reader that reset the whole
  // record for one bad field would lose the level 8.
  r.keyType = 2;
  r.bgmLevel = 8;
  const std::vector<std::uint8_t> good = Stored(r);
  // Byte place, a bad value, the field and its default; each row alone in a good record.
  struct Case {
    int at;
    std::int32_t bad;
    // A pointer to member lets one loop check different fields. It cannot name an element of an
    // array, so null stands for the third key map word, at byte 8.
    std::int32_t CubistSaveRecord::*field;
    std::int32_t expected;
  };
  const Case kCases[] = {
      {8, 6, nullptr, 2},   {16, 2, &CubistSaveRecord::guideMark, 1},   {20, 9, &CubistSaveRecord::bgmLevel, 4},
      {20, -1, &CubistSaveRecord::bgmLevel, 4}, {24, 9, &CubistSaveRecord::seLevel, 4},
      {28, 9, &CubistSaveRecord::stageChoice, 0}, {32, 9, &CubistSaveRecord::highestStage, 0},
      {36, 4, &CubistSaveRecord::speedSetting, 0}, {40, 2, &CubistSaveRecord::autoSave, 1},
      {44, 9, &CubistSaveRecord::characterIndex, 0}, {48, 6, &CubistSaveRecord::cpuStage, 0},
      {52, 3, &CubistSaveRecord::cameraRow, 1}, {56, 4, &CubistSaveRecord::keyType, 0},
      {60, 3, &CubistSaveRecord::versusLevel, 0}, {64, 4, &CubistSaveRecord::versusSpeed, 0},
  };
  for (const Case& c : kCases) {
    // A fresh copy for each row, so that a bad word from an earlier row cannot affect the next.
    std::vector<std::uint8_t> b = good;
    SetWord(b, c.at, c.bad);
    CubistSaveRecord back;
    ASSERT_TRUE(CubistSaveRecordRead(b.data(), b.size(), &back));
    EXPECT_EQ(c.field ? back.*c.field : back.keyMap[2], c.expected) << "byte " << c.at << " holding " << c.bad;
    // The two rows at byte 20 spoil the music level itself, so they are left out of this check.
    if (c.at != 20) { EXPECT_EQ(back.bgmLevel, 8) << "the other fields are kept"; }
  }
  // Lowest values in range are kept, also where the default is higher.
  {
    std::vector<std::uint8_t> low = good;
    // These places have defaults above zero (1, 4, 4, 1, 1 and 3). A reader that took 0 for a
    // missing value would put the default back, and the checks below would show it.
    for (int at : {16, 20, 24, 40, 52, 3264}) SetWord(low, at, 0);
    CubistSaveRecord back;
    ASSERT_TRUE(CubistSaveRecordRead(low.data(), low.size(), &back));
    EXPECT_EQ(back.guideMark, 0);
    EXPECT_EQ(back.bgmLevel, 0);
    EXPECT_EQ(back.seLevel, 0);
    EXPECT_EQ(back.autoSave, 0);
    EXPECT_EQ(back.cameraRow, 0);
    EXPECT_EQ(back.survivalRecords[0].stage, 0);
  }
  // Highest values in range are kept.
  std::vector<std::uint8_t> b = good;
  SetWord(b, 20, 8);
  SetWord(b, 44, 8);
  SetWord(b, 864, 99999999);
  SetWord(b, 2064, 999);
  // Play time has no upper limit in the record: the largest 32-bit value is kept here, and
  // title_survival_time caps it when it is shown.
  SetWord(b, 3664, 0x7FFFFFFF);
  CubistSaveRecord back;
  ASSERT_TRUE(CubistSaveRecordRead(b.data(), b.size(), &back));
  EXPECT_EQ(back.characterIndex, 8);
  EXPECT_EQ(back.stageRecords[0].score, 99999999u);
  EXPECT_EQ(back.stageRecords[0].intelligence, 999);
  EXPECT_EQ(back.survivalRecords[0].playTime, 0x7FFFFFFF);
  // Records out of range: a score above 99,999,999, intelligence and perfect counts above 999,
  // negative times, best counts and Survival stages.
  SetWord(b, 864, 100000000);
  // Speed goes up to 3, which the round trip test keeps for stage record 99; 4 is the first value
  // refused.
  SetWord(b, 1664, 4);
  SetWord(b, 2064, 1000);
  SetWord(b, 2464, -1);
  SetWord(b, 3664, -60);
  SetWord(b, 464, -2);
  SetWord(b, 3264, -1);
  // The same object is read into again. Its score, intelligence and play time still hold the
  // maxima from the read before, so the zeros below must come from this read.
  ASSERT_TRUE(CubistSaveRecordRead(b.data(), b.size(), &back));
  EXPECT_EQ(back.stageRecords[0].score, 0u);
  EXPECT_EQ(back.stageRecords[0].speed, 0);
  EXPECT_EQ(back.stageRecords[0].intelligence, 0);
  EXPECT_EQ(back.stageRecords[0].perfect, 0);
  EXPECT_EQ(back.survivalRecords[0].playTime, 0);
  // A refused value takes the default of its own field, which for a Survival stage is 3 and not 0.
  EXPECT_EQ(back.survivalRecords[0].stage, 3);
  EXPECT_EQ(back.attackRecords[0], 0);
}

TEST(SaveRecord, DataOfAnotherSizeIsRefused) {
  CubistSaveRecord r;
  CubistSaveRecordDefaults(&r);
  r.bgmLevel = 7;
  std::vector<std::uint8_t> b = Stored(r);
  b.push_back(0);
  CubistSaveRecord back = r;
  // 2 is neither the stored level 7 nor the default 4, so both a partly done read and a reset to
  // defaults would show. The three calls try one byte too many, one word too few and no data.
  back.bgmLevel = 2;
  EXPECT_FALSE(CubistSaveRecordRead(b.data(), b.size(), &back));
  EXPECT_FALSE(CubistSaveRecordRead(b.data(), kSaveRecordBytes - 4, &back));
  EXPECT_FALSE(CubistSaveRecordRead(nullptr, 0, &back));
  EXPECT_EQ(back.bgmLevel, 2) << "a refused record changes nothing";
}

TEST(Options, VolumeRule) {
  // Sixteen steps of volume per level, except that level 8 gives 127, where 16 * 8 would be 128.
  const int kVolumes[9] = {0, 16, 32, 48, 64, 80, 96, 112, 127};
  for (int level = 0; level <= 8; ++level) EXPECT_EQ(CubistVolume(level), kVolumes[level]) << "level " << level;
}

TEST(Options, KeyTypesSetTheirButtons) {
  // Mark, capture, bomb, accelerate: 0 CIRCLE, 1 CROSS, 2 TRIANGLE, 3 SQUARE.
  const std::int32_t kTypes[4][4] = {{0, 0, 2, 3}, {0, 1, 2, 3}, {1, 1, 2, 3}, {0, 0, 2, 1}};
  // Type 1 splits mark and capture over two buttons. The other types put both on one, and type 3
  // also moves accelerate to CROSS.
  for (int t = 0; t < 4; ++t)
    for (int a = 0; a < 4; ++a) EXPECT_EQ(kKeyTypeMap[t][a], kTypes[t][a]) << "type " << t << " action " << a;
}

TEST(ModeScreens, SurvivalTimes) {
  // An hour is 216000 units of a sixtieth of a second. Parts of a second are cut, not rounded, so
  // 3599 shows 59 seconds. From 100 hours on, the display stays at 99:59:59.
  const struct {
    std::int32_t time;
    int h, m, s;
  } kCases[] = {{0, 0, 0, 0},          {223380, 1, 2, 3},        {59, 0, 0, 0},           {3599, 0, 0, 59},
                {216000 * 99 + 215999, 99, 59, 59}, {216000 * 100, 99, 59, 59}, {0x7FFFFFFF, 99, 59, 59}};
  for (const auto& c : kCases) {
    int h = -1, m = -1, s = -1;
    title_survival_time(c.time, &h, &m, &s);
    EXPECT_EQ(h, c.h) << c.time;
    EXPECT_EQ(m, c.m) << c.time;
    EXPECT_EQ(s, c.s) << c.time;
  }
}

TEST(AttackMenus, ChosenStageOfTheGrids) {
  // The expected values fit 10 * (first + 5 * second) + 4 * (row / 2) + column, counted from 0.
  // Here this is 10 * 9 + 4 * 2 + 1 = 99. Halving the row makes a stage and the answer icon below
  // it give the same number.
  EXPECT_EQ(CubistAttackStage(4, 1, 1, 4), 99) << "stage 100: block 9, third grid row, second column";
  EXPECT_EQ(CubistAttackStage(4, 1, 1, 5), 99) << "its answer icon";
  EXPECT_EQ(CubistAttackStage(0, 0, 0, 0), 0);
  EXPECT_EQ(CubistAttackStage(2, 0, 3, 2), 27);
  EXPECT_EQ(CubistAttackStage(0, 1, 1, 4), 59);
}

TEST(AttackMenus, PerfectCountsBestsWithinTheirTarget) {
  // The count is taken from the global save record, which other tests also write, so it is set
  // back to its defaults first.
  CubistSaveRecordDefaults(&saveRecord);
  EXPECT_EQ(CubistAttackPerfectCount(), 0) << "uncleared stages (best 0) are not perfect";
  saveRecord.attackRecords[0] = 4;  // target 4
  EXPECT_EQ(CubistAttackPerfectCount(), 1);
  saveRecord.attackRecords[1] = 5;  // target 4
  // 5 is above the target of 4, so stage 1 counts as cleared but not perfect. The target itself
  // still counts, as stage 0 shows.
  EXPECT_EQ(CubistAttackPerfectCount(), 1);
  saveRecord.attackRecords[96] = 3;  // target 20
  EXPECT_EQ(CubistAttackPerfectCount(), 2);
  EXPECT_EQ(kAttackTargets[0], 4);
  EXPECT_EQ(kAttackTargets[96], 20);
  EXPECT_EQ(kAttackTargets[99], 13);
}

TEST(AttackMenus, StageGridMoves) {
  constexpr int kGrid = 23;
  // From (column, row), a direction, to (column, row).
  const struct {
    // Moves wrap at all four edges. In rows 4 and 5, columns 2 and 3 act as one wide cell: LEFT
    // from column 3 goes straight to column 1, and RIGHT from column 2 wraps to column 0. Up and
    // down keep the column.
    int column, row;
    std::uint32_t direction;
    int toColumn, toRow;
  } kMoves[] = {
      {3, 4, kPadLeft, 1, 4},  {3, 5, kPadLeft, 1, 5},  {0, 2, kPadLeft, 3, 2},   {3, 0, kPadRight, 0, 0},
      {1, 0, kPadUp, 1, 5},    {1, 5, kPadDown, 1, 0},  {2, 4, kPadUp, 2, 3},      {3, 5, kPadDown, 3, 0},
      {2, 4, kPadRight, 0, 4}, {1, 3, kPadDown, 1, 4},  {2, 2, kPadLeft, 1, 2},
  };
  for (const auto& m : kMoves) {
    // The move works on the global cursor of this menu, so every row of the table must set both
    // parts before the call.
    menuColumn[kGrid] = m.column;
    menuRow[kGrid] = m.row;
    CubistAttackStageGridMove(m.direction);
    EXPECT_EQ(menuColumn[kGrid], m.toColumn) << "from " << m.column << "," << m.row << " by " << m.direction;
    EXPECT_EQ(menuRow[kGrid], m.toRow) << "from " << m.column << "," << m.row << " by " << m.direction;
  }
}

TEST(AnswerReplay, AnswerFileRecords) {
  static vlibPadPublished pads[3600];
  // Filled with ones, so that the zeros expected below prove the buffer was cleared and not just
  // found empty.
  for (vlibPadPublished& p : pads) p.held = 0xFFFF;
  EXPECT_EQ(CubistAnswerRecords(nullptr, 0, pads, 3600), 0) << "a missing file gives no records";
  EXPECT_EQ(pads[0].held, 0u);
  EXPECT_EQ(pads[3599].held, 0u) << "and clears the buffer";

  // 3,601 records and a cut one: only 3,600 are read. Record 0 holds the swapped bits.
  std::vector<std::uint8_t> file(16 * 3601 + 8, 0);
  // Two button pairs change places while reading: 0x100 with 0x200, and 0x400 with 0x800. Held
  // 0x2500 therefore arrives as 0x2A00, its bit 0x2000 untouched, and pressed 0x0A00 arrives as
  // 0x0500.
  const std::uint32_t held = 0x100 | 0x400 | 0x2000, pressed = 0x200 | 0x800;
  for (int i = 0; i < 4; ++i) {
    file[i] = std::uint8_t(held >> (8 * i));
    file[4 + i] = std::uint8_t(pressed >> (8 * i));
  }
  // The analog word starts at byte 12 of the 16-byte record, low byte first, so 0x80 and 0x7F give
  // 0x7F80.
  file[12] = 0x80;
  file[13] = 0x7F;
  // A mark in the last record that still fits the buffer. Finding it at pads[3599] proves the
  // 16-byte step over the whole length.
  file[16 * 3599] = 0x10;
  EXPECT_EQ(CubistAnswerRecords(file.data(), file.size(), pads, 3600), 3600);
  EXPECT_EQ(pads[0].held, 0x200u | 0x800u | 0x2000u);
  EXPECT_EQ(pads[0].pressed, 0x100u | 0x400u);
  EXPECT_EQ(pads[0].analog, 0x7F80u);
  EXPECT_EQ(pads[3599].held, 0x10u);
}

TEST(AnswerReplay, WalkingFactorComesBackAfterTheReplay) {
  walkFactorKept = 0.06f;
  walkFactor = 0.0888889f;
  demoMode = 0;
  CubistAttackReplayEnd();
  EXPECT_EQ(walkFactor, 0.0888889f) << "not a replay's game: nothing to put back";
  // These two values of demoMode make the end of a replay copy walkFactorKept back into
  // walkFactor; with 0 the factor is left alone.
  for (const int mode : {1, 11}) {
    demoMode = mode;
    walkFactor = 0.0888889f;
    CubistAttackReplayEnd();
    EXPECT_EQ(walkFactor, 0.06f) << "demoMode " << mode;
  }
  demoMode = 0;
}

TEST(Options, SoundRowRaisesWhatCanRise) {
  CubistSaveRecordDefaults(&saveRecord);
  title_sound_reset();
  saveRecord.bgmLevel = 8;
  saveRecord.seLevel = 5;
  // 5 is not in the volume table, so finding it unchanged below proves that no music volume was
  // set at all, not even the same level again.
  vlibSoundSetBgmVolume(5);
  title_option_change(0, 1);
  EXPECT_EQ(saveRecord.bgmLevel, 8);
  EXPECT_EQ(saveRecord.seLevel, 6);
  EXPECT_EQ(vlibSoundGetSeVolume(), 96);
  EXPECT_EQ(vlibSoundGetBgmVolume(), 5) << "the music level did not change: its volume is not set";
  EXPECT_EQ(title_sound_marks(), 7) << "(8 + 6) / 2 level marks";
  saveRecord.bgmLevel = 0;
  saveRecord.seLevel = 1;
  title_option_change(0, -1);
  // The first step down takes the effects level from 1 to 0. This second one finds both levels at
  // the bottom and must not go below zero.
  title_option_change(0, -1);
  EXPECT_EQ(saveRecord.bgmLevel, 0);
  EXPECT_EQ(saveRecord.seLevel, 0);
  // Key config wraps both ways; the guide mark toggles.
  saveRecord.keyType = 3;
  title_option_change(2, 1);
  EXPECT_EQ(saveRecord.keyType, 0);
  title_option_change(2, -1);
  EXPECT_EQ(saveRecord.keyType, 3);
  title_option_change(1, -1);
  EXPECT_EQ(saveRecord.guideMark, 0);
}

TEST(ModeScreens, RecordsListScrollsWhilePlacesAreHidden) {
  // From the first place, DOWN as often as it goes, then UP as often as it goes.
  for (const auto& c : {std::pair{6, 2}, std::pair{5, 1}, std::pair{100, 96}, std::pair{4, 0}}) {
    int first = 0;
    // The list shows four records, so the last first place is the count less four: 100 records
    // stop at 96. The 200 steps are more than any row needs, which also tests that the scroll
    // holds still at both ends.
    for (int i = 0; i < 200; ++i) first = title_records_scroll(first, c.first, 1);
    EXPECT_EQ(first, c.second) << c.first << " records";
    for (int i = 0; i < 200; ++i) first = title_records_scroll(first, c.first, -1);
    EXPECT_EQ(first, 0);
  }
}

TEST(ModeScreens, ModeMenuRowsOfTheRoles) {
  constexpr int kMenu = 3;
  // role, row, direction, row after.
  const struct {
    int role, row;
    std::uint32_t direction;
    int to;
  } kMoves[] = {
      {-1, 0, kPadDown, 1}, {-1, 5, kPadDown, 0}, {-1, 0, kPadUp, 5}, {-1, 2, kPadDown, 3},
      {0, 2, kPadDown, 5},  {0, 5, kPadUp, 2},    {0, 0, kPadDown, 1}, {0, 5, kPadDown, 0},
      {1, 0, kPadDown, 2},  {1, 2, kPadUp, 0},    {1, 2, kPadDown, 5}, {1, 5, kPadUp, 2}, {1, 0, kPadUp, 5},
  };
  for (const auto& m : kMoves) {
    // The role decides which rows the cursor may rest on. With -1 it visits all six and wraps.
    // Role 0 passes over rows 3 and 4, and role 1 passes over row 1 as well.
    netRole = m.role;
    menuRow[kMenu] = m.row;
    title_mode_menu_cursor(m.direction);
    EXPECT_EQ(menuRow[kMenu], m.to) << "role " << m.role << " from " << m.row << " by " << m.direction;
  }
  // The role is a global that outlives the test, so it goes back to no role for whatever runs
  // next.
  netRole = -1;
}

TEST(AttackMenus, SparkleAvoidsTheCursorAndRests) {
  // A fixed seed makes the run repeatable, so the number of sparkles cannot vary from one run to
  // the next.
  vlibRandSeed(7);
  for (const int position : {0, 4, 9, 12}) {
    // The far negative start lets the first sparkle pass the check on the gap, whatever frame it
    // comes on.
    int last = -1000, starts = 0;
    for (int frame = 0; frame < 6000; ++frame) {
      const int box = CubistAttackSparkle(position);
      if (box < 0) continue;
      EXPECT_NE(box, position);
      EXPECT_GT(frame - last, 60) << "a sparkle at frame " << frame << " after one at " << last;
      last = frame;
      ++starts;
    }
    // With more than 60 frames between two sparkles, at most 99 fit into 6000 frames. More than 20
    // shows that they keep coming without fixing how often.
    EXPECT_GT(starts, 20) << "sparkles happen at position " << position;
  }
}

TEST(AttackMenus, AnswersAgainstTheBestCount) {
  CubistSaveRecordDefaults(&saveRecord);
  demoMode = 0;
  // A best of 0 means that the stage has no answer yet. It must not be compared as a count, or no
  // real answer could ever be lower.
  EXPECT_EQ(CubistAttackRecord(7, 9), kAttackStored) << "the first answer, no new-record screen";
  EXPECT_EQ(saveRecord.attackRecords[7], 9);
  EXPECT_EQ(CubistAttackRecord(7, 9), kAttackNoRecord) << "an equal count: nothing stored, no autosave";
  EXPECT_EQ(CubistAttackRecord(7, 12), kAttackNoRecord);
  EXPECT_EQ(saveRecord.attackRecords[7], 9);
  EXPECT_EQ(CubistAttackRecord(7, 6), kAttackNewRecord) << "a lower count shows the new-record screen";
  EXPECT_EQ(saveRecord.attackRecords[7], 6);
  demoMode = 1;
  // Stage 8 has no best, so in a normal game the 3 would have been stored.
  EXPECT_EQ(CubistAttackRecord(8, 3), kAttackNoRecord) << "a replay stores nothing";
  EXPECT_EQ(saveRecord.attackRecords[8], 0);
  demoMode = 0;
}
