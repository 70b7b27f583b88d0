// The battle hand-off games' sound table, archive wait and layer removal.
#include "games/framework/app/battlebanks.h"

#include "engine/io/vlibfile.h"
#include "engine/kit/kitsheet.h"
#include "engine/system/vlibsystem.h"
#include "games/framework/sound/se.h"
#include "sound/engine/vxsoundpsp.h"

namespace {

// Keeps a table of sound banks for the battle hand-off, where one entry number leads either to an
// effect handle or to the music handle. gHeld records which entries were loaded here, so a release
// touches only those. Archive waiting and layer removal run world frames until it is time to go
// on.
static_assert(kFwSeMax >= kFwBattleSeEntries);
constexpr int kSettleFrames = 4;
constexpr int kArchiveReady = 0, kArchiveFailed = 1;
// One more than the effects, since entry 24 is the music.
bool gHeld[kFwBattleSeEntries + 1] = {};

std::int32_t& Slot(int entry) { return entry == kFwBattleMusicEntry ? bgmHandles[0] : seHandles[entry]; }

}  // namespace

void fwBattleBankLoad(int entry, const char* bank) {
  fwBattleBankRelease(entry);
  Slot(entry) = vlibSoundLoadBank(bank, 0);
  gHeld[entry] = true;
}

void fwBattleBankRelease(int entry) {
  if (!gHeld[entry]) return;
  vlibSoundReleaseBank(Slot(entry));
  Slot(entry) = -1;
  gHeld[entry] = false;
}

bool fwBattleBankHeld(int entry) { return gHeld[entry]; }
std::int32_t fwBattleBankHandle(int entry) { return Slot(entry); }

void fwBattleSeReleaseAll(FwFrameStep step, int entries) {
  vlibSoundSeStopAll();
  // By default this ends at entry 23, so the music must be released separately.
  for (int entry = 0; entry < entries; ++entry) {
    fwBattleBankRelease(entry);
    step();
  }
}

FwDataWait fwBattleWaitData(std::uint32_t archive, FwFrameStep step) {
  for (;;) {
    // Asked before the exit flag, so an archive that is already loaded still counts as ready.
    const int status = vlibDataGetStatus(archive);
    if (status == kArchiveReady) return FwDataWait::Ready;
    if (status == kArchiveFailed) return FwDataWait::Failed;
    if (vlibGetLoopExit() != 0) return FwDataWait::LoopExit;
    step();
  }
}

void fwRemove2dLayersSettled() {
  kitRemove2dLayers();
  for (int i = 0; i < kSettleFrames; ++i) stepWorldFrame();
}
