// The cube puzzle's save record in its stored form: 5,824 bytes of signed 32-bit little-endian
// words, read back with every field checked against its range.
#include <cstring>

#include "games/cubist/save/cubist_save.h"

namespace {

// Byte offsets of the stored record's fields and tables (100 words each).
enum : int {
  // The key map takes four words, so the next field starts at 16. A table fills 400 bytes: the one
  // at 464 ends at 863, just before the next at 864. Not all neighbours touch: 68 to 463, 1264 to
  // 1663, 4064 to 4863 and everything from 5264 on belong to no field. The write leaves those
  // bytes zero and the read ignores them, so moving an offset breaks records already stored.
  kAtKeyMap = 0, kAtGuideMark = 16, kAtBgmLevel = 20, kAtSeLevel = 24, kAtStageChoice = 28,
  kAtHighestStage = 32, kAtSpeedSetting = 36, kAtAutoSave = 40, kAtCharacter = 44, kAtCpuStage = 48,
  kAtCameraRow = 52, kAtKeyType = 56, kAtVersusLevel = 60, kAtVersusSpeed = 64,
  kAtAttackBest = 464, kAtStageScores = 864, kAtStageSpeeds = 1664, kAtStageIntelligence = 2064,
  kAtStagePerfect = 2464, kAtSurvivalScores = 2864, kAtSurvivalStages = 3264, kAtSurvivalTimes = 3664,
  kAtSurvivalPerfect = 4864,
};
constexpr std::int32_t kMaxScore = 99999999, kMaxCount = 999, kSurvivalStageDefault = 3;

// Lowest byte first, whatever the host's own order: 999 is 0x3E7 and becomes E7 03 00 00. The
// shifts work on the unsigned value, so a negative number keeps its bit pattern and Get gives it
// back.
void Put(std::uint8_t* out, int at, std::int32_t value) {
  const auto u = std::uint32_t(value);
  for (int i = 0; i < 4; ++i) out[at + i] = std::uint8_t(u >> (8 * i));
}

// Each byte is widened to unsigned before its shift; a top byte of 0x80 or more shifted as a plain
// int would run into the sign bit.
std::int32_t Get(const std::uint8_t* in, int at) {
  return std::int32_t(std::uint32_t(in[at]) | std::uint32_t(in[at + 1]) << 8 | std::uint32_t(in[at + 2]) << 16 |
                      std::uint32_t(in[at + 3]) << 24);
}

// The stored word when it lies in low..high, else the default.
std::int32_t InRange(const std::uint8_t* in, int at, std::int32_t low, std::int32_t high, std::int32_t fallback) {
  const std::int32_t v = Get(in, at);
  return v >= low && v <= high ? v : fallback;
}

// For words with no upper limit on reading; only a negative value is replaced.
std::int32_t NotNegative(const std::uint8_t* in, int at, std::int32_t fallback) {
  const std::int32_t v = Get(in, at);
  return v >= 0 ? v : fallback;
}

}  // namespace

void CubistSaveRecordDefaults(CubistSaveRecord* r) {
  std::memset(r, 0, sizeof *r);
  r->keyMap[2] = 2;
  r->keyMap[3] = 3;
  r->guideMark = 1;
  r->bgmLevel = 4;
  r->seLevel = 4;
  r->autoSave = 1;
  r->cameraRow = 1;
  // Empty entries carry this stage too, the same fallback the read uses for a negative stage word.
  for (SurvivalRecordEntry& e : r->survivalRecords) e.stage = kSurvivalStageDefault;
}

// out must have room for the whole 5,824 bytes. Values go out as they are; ranges are checked only
// when the record is read back.
void CubistSaveRecordWrite(const CubistSaveRecord& r, std::uint8_t* out) {
  // Clearing first gives the gaps between tables a fixed content instead of whatever the buffer
  // held.
  std::memset(out, 0, kSaveRecordBytes);
  for (int i = 0; i < 4; ++i) Put(out, kAtKeyMap + 4 * i, r.keyMap[i]);
  Put(out, kAtGuideMark, r.guideMark);
  Put(out, kAtBgmLevel, r.bgmLevel);
  Put(out, kAtSeLevel, r.seLevel);
  Put(out, kAtStageChoice, r.stageChoice);
  Put(out, kAtHighestStage, r.highestStage);
  Put(out, kAtSpeedSetting, r.speedSetting);
  Put(out, kAtAutoSave, r.autoSave);
  Put(out, kAtCharacter, r.characterIndex);
  Put(out, kAtCpuStage, r.cpuStage);
  Put(out, kAtCameraRow, r.cameraRow);
  Put(out, kAtKeyType, r.keyType);
  Put(out, kAtVersusLevel, r.versusLevel);
  Put(out, kAtVersusSpeed, r.versusSpeed);
  for (int i = 0; i < 100; ++i) {
    const int w = 4 * i;
    Put(out, kAtAttackBest + w, r.attackRecords[i]);
    const StageRecordEntry& s = r.stageRecords[i];
    Put(out, kAtStageScores + w, std::int32_t(s.score));
    Put(out, kAtStageSpeeds + w, s.speed);
    Put(out, kAtStageIntelligence + w, s.intelligence);
    Put(out, kAtStagePerfect + w, s.perfect);
    const SurvivalRecordEntry& v = r.survivalRecords[i];
    Put(out, kAtSurvivalScores + w, std::int32_t(v.score));
    Put(out, kAtSurvivalStages + w, v.stage);
    Put(out, kAtSurvivalTimes + w, v.playTime);
    Put(out, kAtSurvivalPerfect + w, v.perfect);
  }
}

// The size test comes before the first store into r. After it, each word is judged alone, so one
// bad word costs one field and not the record.
bool CubistSaveRecordRead(const std::uint8_t* in, std::size_t size, CubistSaveRecord* r) {
  if (size != std::size_t(kSaveRecordBytes)) return false;
  // The scalar fields take their fallbacks from a full default record, which keeps those values in
  // one place: a word of 6 for keyMap[3] is above 5 and becomes 3.
  CubistSaveRecord d;
  CubistSaveRecordDefaults(&d);
  for (int i = 0; i < 4; ++i) r->keyMap[i] = InRange(in, kAtKeyMap + 4 * i, 0, 5, d.keyMap[i]);
  r->guideMark = InRange(in, kAtGuideMark, 0, 1, d.guideMark);
  r->bgmLevel = InRange(in, kAtBgmLevel, 0, 8, d.bgmLevel);
  r->seLevel = InRange(in, kAtSeLevel, 0, 8, d.seLevel);
  r->stageChoice = InRange(in, kAtStageChoice, 0, 8, d.stageChoice);
  r->highestStage = InRange(in, kAtHighestStage, 0, 8, d.highestStage);
  r->speedSetting = InRange(in, kAtSpeedSetting, 0, 3, d.speedSetting);
  r->autoSave = InRange(in, kAtAutoSave, 0, 1, d.autoSave);
  r->characterIndex = InRange(in, kAtCharacter, 0, 8, d.characterIndex);
  r->cpuStage = InRange(in, kAtCpuStage, 0, 5, d.cpuStage);
  r->cameraRow = InRange(in, kAtCameraRow, 0, 2, d.cameraRow);
  r->keyType = InRange(in, kAtKeyType, 0, 3, d.keyType);
  r->versusLevel = InRange(in, kAtVersusLevel, 0, 2, d.versusLevel);
  r->versusSpeed = InRange(in, kAtVersusSpeed, 0, 3, d.versusSpeed);
  for (int i = 0; i < 100; ++i) {
    const int w = 4 * i;
    r->attackRecords[i] = NotNegative(in, kAtAttackBest + w, 0);
    StageRecordEntry& s = r->stageRecords[i];
    // A score out of range is dropped, not capped: 100,000,000 reads as 0, and the list then has
    // no stored score there, though the entry's other words are still read.
    s.score = std::uint32_t(InRange(in, kAtStageScores + w, 0, kMaxScore, 0));
    s.speed = InRange(in, kAtStageSpeeds + w, 0, 3, 0);
    s.intelligence = InRange(in, kAtStageIntelligence + w, 0, kMaxCount, 0);
    s.perfect = InRange(in, kAtStagePerfect + w, 0, kMaxCount, 0);
    SurvivalRecordEntry& v = r->survivalRecords[i];
    v.score = std::uint32_t(InRange(in, kAtSurvivalScores + w, 0, kMaxScore, 0));
    v.stage = NotNegative(in, kAtSurvivalStages + w, kSurvivalStageDefault);
    v.playTime = NotNegative(in, kAtSurvivalTimes + w, 0);
    v.perfect = InRange(in, kAtSurvivalPerfect + w, 0, kMaxCount, 0);
  }
  return true;
}

