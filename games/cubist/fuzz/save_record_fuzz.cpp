// Fuzz target of the stored save record: any bytes read back give fields within their ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "games/cubist/save/cubist_save.h"

// Input the reader rejects ends the run normally; once it accepts, a field outside its range
// aborts, which libFuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CubistSaveRecord record;
  // The struct has no initialisers, so a field the read left alone would otherwise be
  // indeterminate in the checks below.
  CubistSaveRecordDefaults(&record);
  if (!CubistSaveRecordRead(data, size, &record)) return 0;
  const bool inRange = record.bgmLevel >= 0 && record.bgmLevel <= 8 && record.seLevel >= 0 && record.seLevel <= 8 &&
                       record.characterIndex >= 0 && record.characterIndex <= 8 && record.keyType >= 0 &&
                       record.keyType <= 3 && record.cpuStage >= 0 && record.cpuStage <= 5;
  if (!inRange) std::abort();
  // The score is unsigned and needs only an upper bound, eight decimal digits.
  for (const StageRecordEntry& e : record.stageRecords)
    if (e.score > 99999999u || e.speed < 0 || e.speed > 3 || e.intelligence < 0 || e.intelligence > 999) std::abort();
  return 0;
}
